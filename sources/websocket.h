#pragma once
// The client side of a WebSocket (RFC 6455), with no I/O: the opening handshake as bytes and its
// reply checked, frames made and read. What comes from the server is untrusted: a frame or a
// message past the cap, a masked or reserved frame, a broken sequence of fragments is an error,
// and nothing after it is read.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace norvalume::sources {

// The Folding@home client's own limit is 1 MiB a message; a little room above it.
inline constexpr std::size_t kLargestMessage = 1024 * 1024 + 64 * 1024;
inline constexpr std::size_t kLargestHandshakeReply = 16 * 1024;

// The handshake's key: 16 random bytes in base64.
std::string HandshakeKey(const std::array<std::uint8_t, 16>& random);
// The opening request for path on host:port. It sends no Origin: that is a browser's, which
// servers check.
std::string HandshakeRequest(std::string_view host, int port, std::string_view path,
                             std::string_view key);
// What the server must answer as its Sec-WebSocket-Accept for key.
std::string AcceptFor(std::string_view key);

struct HandshakeReply {
  enum class Outcome { kIncomplete, kAccepted, kRefused };
  Outcome outcome = Outcome::kIncomplete;
  std::size_t length = 0;  // kAccepted: the bytes of the reply; frames may follow them
  std::string why;         // kRefused
};
// The server's reply as far as it has come, for the request made with key.
HandshakeReply ReadHandshakeReply(std::string_view received, std::string_view key);

enum class Opcode : std::uint8_t {
  kContinuation = 0,
  kText = 1,
  kBinary = 2,
  kClose = 8,
  kPing = 9,
  kPong = 10,
};

// A whole client frame, masked with mask (a client masks every frame).
std::string ClientFrame(Opcode opcode, std::string_view payload,
                        const std::array<std::uint8_t, 4>& mask);

// A whole message (text or binary, its fragments joined) or a control frame.
struct Message {
  Opcode opcode = Opcode::kText;
  std::string payload;
};

class FrameReader {
 public:
  // Takes bytes as they come.
  void Feed(std::string_view bytes);
  // The next message once it is whole; nullopt until then, and for good after an error.
  std::optional<Message> Next();
  // Why the stream cannot be read on; "" while it can.
  const std::string& Error() const { return error_; }

 private:
  std::optional<Message> Fail(std::string why);

  std::string buffer_;
  std::size_t start_ = 0;   // where the unread bytes begin
  std::string fragments_;   // of a message not yet whole
  bool inMessage_ = false;  // a first fragment came without its last
  Opcode messageOpcode_ = Opcode::kText;
  std::string error_;
};

}  // namespace norvalume::sources
