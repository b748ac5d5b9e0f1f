/*
 * Turns the client's half of a WebSocket into bytes and back, leaving sending and receiving to the
 * caller. One key goes through the opening: it is made from random bytes, sent in the request, and
 * given again when the reply is read, where the expected answer is worked out from it. Once a
 * reply is accepted, the bytes past its length belong to a FrameReader. That reader is the one
 * place with state between calls: Feed adds bytes, and Next is called until it gives nullopt,
 * since one Feed may complete several messages.
 */
#include "sources/websocket.h"

#include "sources/sha1.h"

namespace norvalume::sources {
namespace {

// Fixed by RFC 6455: both sides append it to the key before hashing, so a changed character would
// make a correct server's answer fail.
constexpr std::string_view kGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Whether a comma-separated header value holds token, in any case ("keep-alive, Upgrade").
bool ListHolds(std::string_view value, std::string_view token) {
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    if (SameIgnoringCase(Trimmed(value.substr(0, comma)), token)) return true;
    // The last item has to leave here: npos + 1 wraps to 0, so remove_prefix would take nothing
    // and the loop would not end.
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

std::string HandshakeKey(const std::array<std::uint8_t, 16>& random) {
  return Base64(std::string_view(reinterpret_cast<const char*>(random.data()), random.size()));
}

std::string HandshakeRequest(std::string_view host, int port, std::string_view path,
                             std::string_view key) {
  // A colon means an IPv6 literal, which needs brackets to keep its colons apart from the port's:
  // "::1" with port 80 gives "[::1]:80".
  const bool v6 = host.find(':') != std::string_view::npos;
  std::string request = "GET ";
  request += path;
  request += " HTTP/1.1\r\nHost: ";
  if (v6) request += '[';
  request += host;
  if (v6) request += ']';
  request += ':';
  request += std::to_string(port);
  request += "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: ";
  request += key;
  request += "\r\nSec-WebSocket-Version: 13\r\n\r\n";
  return request;
}

// The hash runs over the base64 text of the key as it was sent, not over the 16 bytes behind it.
std::string AcceptFor(std::string_view key) {
  std::string input(key);
  input += kGuid;
  const std::array<std::uint8_t, 20> digest = Sha1(input);
  return Base64(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

// received has to start at the reply's first byte on each call, because nothing is remembered
// between calls. Until the blank line arrives the outcome stays kIncomplete, unless more than the
// cap has already come.
HandshakeReply ReadHandshakeReply(std::string_view received, std::string_view key) {
  HandshakeReply reply;
  const std::size_t end = received.find("\r\n\r\n");
  if (end == std::string_view::npos) {
    if (received.size() > kLargestHandshakeReply) {
      reply.outcome = HandshakeReply::Outcome::kRefused;
      reply.why = "the handshake's reply is too long";
    }
    return reply;
  }
  reply.length = end + 4;
  const auto refused = [&](std::string why) {
    reply.outcome = HandshakeReply::Outcome::kRefused;
    reply.why = std::move(why);
    return reply;
  };
  // Checked again here because a reply past the cap may arrive with its end already in it, which
  // skips the check above.
  if (reply.length > kLargestHandshakeReply) return refused("the handshake's reply is too long");
  std::string_view head = received.substr(0, end);
  const std::size_t firstEnd = head.find("\r\n");
  const std::string_view status = head.substr(0, firstEnd);
  if (!status.starts_with("HTTP/1.1 101")) {
    std::string why = "the server refused the WebSocket: ";
    why += status.substr(0, 80);
    return refused(std::move(why));
  }
  bool upgrade = false, connection = false, accepted = false;
  // head stops before the blank line, so a reply of a status line alone has no line break left,
  // and nothing remains to loop over.
  head.remove_prefix(firstEnd == std::string_view::npos ? head.size() : firstEnd + 2);
  while (!head.empty()) {
    const std::size_t lineEnd = head.find("\r\n");
    const std::string_view line = head.substr(0, lineEnd);
    head.remove_prefix(lineEnd == std::string_view::npos ? head.size() : lineEnd + 2);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = Trimmed(line.substr(0, colon));
    const std::string_view value = Trimmed(line.substr(colon + 1));
    if (SameIgnoringCase(name, "Upgrade")) upgrade = SameIgnoringCase(value, "websocket");
    if (SameIgnoringCase(name, "Connection")) connection = ListHolds(value, "upgrade");
    // Compared exactly, unlike the other two, since case carries meaning in base64.
    if (SameIgnoringCase(name, "Sec-WebSocket-Accept")) accepted = value == AcceptFor(key);
  }
  if (!upgrade || !connection) return refused("the server's reply is no WebSocket upgrade");
  if (!accepted) return refused("the server's Sec-WebSocket-Accept is not the one for our key");
  reply.outcome = HandshakeReply::Outcome::kAccepted;
  return reply;
}

std::string ClientFrame(Opcode opcode, std::string_view payload,
                        const std::array<std::uint8_t, 4>& mask) {
  std::string frame;
  frame += static_cast<char>(0x80 | static_cast<std::uint8_t>(opcode));
  const std::uint64_t size = payload.size();
  // The shortest of three length forms is used. A payload of 300 bytes (0x012C) gives 0xFE, 0x01,
  // 0x2C: the mask bit with 126, then the size, high byte first.
  if (size < 126) {
    frame += static_cast<char>(0x80 | size);
  } else if (size <= 0xffff) {
    frame += static_cast<char>(0x80 | 126);
    frame += static_cast<char>(size >> 8);
    frame += static_cast<char>(size & 0xff);
  } else {
    frame += static_cast<char>(0x80 | 127);
    for (int i = 7; i >= 0; --i) frame += static_cast<char>((size >> (i * 8)) & 0xff);
  }
  for (const std::uint8_t m : mask) frame += static_cast<char>(m);
  for (std::size_t i = 0; i < payload.size(); ++i)
    frame += static_cast<char>(static_cast<std::uint8_t>(payload[i]) ^ mask[i % 4]);
  return frame;
}

void FrameReader::Feed(std::string_view bytes) {
  if (!error_.empty()) return;
  // The bytes already read go before the buffer grows.
  if (start_ > 0 && start_ * 2 >= buffer_.size()) {
    // Waiting until at least half is read means an erase never moves more bytes than it drops:
    // with 600 of 1000 read it moves 400, with 400 read it waits.
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(bytes);
}

// why must not be empty, as a non-empty error_ is what stops Feed and Next. Clearing buffer_
// invalidates the views Next holds, so Next must return at once.
std::optional<Message> FrameReader::Fail(std::string why) {
  error_ = std::move(why);
  buffer_.clear();
  fragments_.clear();
  start_ = 0;
  return std::nullopt;
}

std::optional<Message> FrameReader::Next() {
  while (error_.empty()) {
    const std::string_view rest = std::string_view(buffer_).substr(start_);
    // Nothing is consumed until a frame is whole, so each early nullopt leaves start_ alone and
    // the header is read afresh next time.
    if (rest.size() < 2) return std::nullopt;
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(rest[i]); };
    const bool final = (byte(0) & 0x80) != 0;
    if ((byte(0) & 0x70) != 0) return Fail("a frame with reserved bits set");
    const auto opcode = static_cast<Opcode>(byte(0) & 0x0f);
    const bool control = (byte(0) & 0x08) != 0;
    if ((byte(1) & 0x80) != 0) return Fail("a masked frame from the server");
    std::uint64_t size = byte(1) & 0x7f;
    std::size_t header = 2;
    if (size == 126) {
      if (rest.size() < 4) return std::nullopt;
      size = std::uint64_t{byte(2)} << 8 | byte(3);
      header = 4;
    } else if (size == 127) {
      if (rest.size() < 10) return std::nullopt;
      size = 0;
      for (std::size_t i = 2; i < 10; ++i) size = size << 8 | byte(i);
      header = 10;
    }
    // Told by the header alone: nothing this large is ever waited for or held.
    if (size > kLargestMessage) return Fail("a frame past the largest message");
    if (control) {
      if (opcode != Opcode::kClose && opcode != Opcode::kPing && opcode != Opcode::kPong)
        return Fail("a frame of an unknown kind");
      if (!final || size > 125) return Fail("a control frame in pieces or too long");
    } else if (opcode != Opcode::kContinuation && opcode != Opcode::kText &&
               opcode != Opcode::kBinary) {
      return Fail("a frame of an unknown kind");
    }
    // The checks above ensure the header's bytes are present, so this subtraction cannot wrap.
    if (rest.size() - header < size) return std::nullopt;
    const std::string_view payload = rest.substr(header, static_cast<std::size_t>(size));
    start_ += header + static_cast<std::size_t>(size);
    // Returned without touching the fragments, so a ping between two pieces of a text comes out
    // first and the text is still joined afterwards.
    if (control) return Message{opcode, std::string(payload)};
    if (opcode == Opcode::kContinuation) {
      if (!inMessage_) return Fail("a continuation of no message");
    } else {
      if (inMessage_) return Fail("a new message before the last one ended");
      inMessage_ = true;
      messageOpcode_ = opcode;
      fragments_.clear();
    }
    // The cap holds for the sum too: two fragments of 600000 bytes each pass alone, but together
    // exceed 1114112.
    if (fragments_.size() + payload.size() > kLargestMessage)
      return Fail("a message past the largest message");
    fragments_.append(payload);
    if (final) {
      inMessage_ = false;
      Message whole{messageOpcode_, std::move(fragments_)};
      // A moved-from string has no promised content, so it is emptied explicitly.
      fragments_.clear();
      return whole;
    }
  }
  return std::nullopt;
}

}  // namespace norvalume::sources
