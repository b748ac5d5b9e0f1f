// The WebSocket client's handshake and frames against the RFC's own examples and servers that
// break the rules.
#include "sources/websocket.h"

#include <gtest/gtest.h>

#include "sources/sha1.h"

namespace norvalume::sources {
namespace {

// A server frame: never masked; a payload length of 126 and 127 as the RFC spells them.
std::string ServerFrame(std::uint8_t first, std::string_view payload) {
  // first holds the final-piece bit 0x80 and the opcode: 0x81 is a whole text, 0x01 the first
  // piece of one, 0x80 the last continuation.
  std::string f(1, static_cast<char>(first));
  const std::uint64_t n = payload.size();
  // A length below 126 is the second byte itself; its top bit, the mask flag, stays clear.
  if (n < 126) {
    f += static_cast<char>(n);
  } else if (n <= 0xffff) {
    f += static_cast<char>(126);
    f += static_cast<char>(n >> 8);
    f += static_cast<char>(n & 0xff);
  } else {
    f += static_cast<char>(127);
    // Eight length bytes, the highest first: 70000 ends in 01 11 70 in hex.
    for (int i = 7; i >= 0; --i) f += static_cast<char>((n >> (i * 8)) & 0xff);
  }
  return f + std::string(payload);
}

TEST(WebSocket, DigestsAndTheHandshakeAsTheRfcHasThem) {
  const auto hex = [](const std::array<std::uint8_t, 20>& d) {
    std::string s;
    for (const std::uint8_t b : d) {
      s += "0123456789abcdef"[b >> 4];
      s += "0123456789abcdef"[b & 15];
    }
    return s;
  };
  EXPECT_EQ(hex(Sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
  // 1000 bytes are 15 whole blocks of 64 and 40 bytes over, so the digest has to carry its state
  // from block to block.
  EXPECT_EQ(hex(Sha1(std::string(1000, 'a'))), "291e9a6c66994949b57ba5e650361e98fc36b1ba");
  // One, two and three input bytes cover the endings with two, one and no padding signs.
  EXPECT_EQ(Base64("f"), "Zg==");
  EXPECT_EQ(Base64("fo"), "Zm8=");
  EXPECT_EQ(Base64("foo"), "Zm9v");
  // RFC 6455, 1.3.
  EXPECT_EQ(AcceptFor("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
  // The key is the Base64 of 16 raw bytes; these spell "the sample nonce" and give the key used
  // with AcceptFor above.
  EXPECT_EQ(HandshakeKey(
                {'t', 'h', 'e', ' ', 's', 'a', 'm', 'p', 'l', 'e', ' ', 'n', 'o', 'n', 'c', 'e'}),
            "dGhlIHNhbXBsZSBub25jZQ==");
  const std::string request = HandshakeRequest("::1", 7396, "/api/websocket", "k==");
  EXPECT_TRUE(request.starts_with("GET /api/websocket HTTP/1.1\r\nHost: [::1]:7396\r\n"));
  EXPECT_NE(request.find("\r\nSec-WebSocket-Key: k==\r\n"), std::string::npos);
  EXPECT_EQ(request.find("Origin"), std::string::npos);  // the client refuses a browser's
  EXPECT_TRUE(request.ends_with("\r\n\r\n"));
}

TEST(WebSocket, TheServersReplyIsChecked) {
  const std::string key = "dGhlIHNhbXBsZSBub25jZQ==";
  // Mixed case and a Connection list on purpose: header names and the value websocket are compared
  // without regard to case, and Upgrade may stand among other words.
  const std::string good =
      "HTTP/1.1 101 Switching Protocols\r\nupgrade: WebSocket\r\nConnection: keep-alive, Upgrade"
      "\r\nSec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n";
  using O = HandshakeReply::Outcome;
  const HandshakeReply accepted = ReadHandshakeReply(good + "\x81\x02hi", key);
  EXPECT_EQ(accepted.outcome, O::kAccepted);
  EXPECT_EQ(accepted.length, good.size());  // the first frame may come in the same bytes
  // Cut off before the blank line that ends the headers: more bytes may still come, so this is
  // incomplete and not refused.
  EXPECT_EQ(ReadHandshakeReply(good.substr(0, 40), key).outcome, O::kIncomplete);
  // Each reply breaks one rule: a wrong accept value, a status other than 101, a correct accept
  // value without the upgrade headers, and headers that pass the bound without ending. The last
  // must be refused, or the reader would wait for more without limit.
  const struct {
    std::string reply;
    const char* why;
  } refused[] = {
      {"HTTP/1.1 101 OK\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
       "Sec-WebSocket-Accept: AAAAAAAAAAAAAAAAAAAAAAAAAAA=\r\n\r\n",
       "Sec-WebSocket-Accept"},
      {"HTTP/1.1 403 Forbidden\r\n\r\n", "403"},
      {"HTTP/1.1 101 OK\r\nSec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n", "upgrade"},
      {"HTTP/1.1 101 OK\r\n" + std::string(kLargestHandshakeReply, 'x'), "too long"},
  };
  for (const auto& r : refused) {
    const HandshakeReply read = ReadHandshakeReply(r.reply, key);
    EXPECT_EQ(read.outcome, O::kRefused) << r.reply.substr(0, 40);
    EXPECT_NE(read.why.find(r.why), std::string::npos) << read.why;
  }
}

TEST(WebSocket, ClientFramesAreMaskedAtEachLength) {
  const std::array<std::uint8_t, 4> mask = {0x37, 0xfa, 0x21, 0x3d};
  // RFC 6455, 5.7: a masked "Hello".
  EXPECT_EQ(ClientFrame(Opcode::kText, "Hello", mask),
            std::string("\x81\x85\x37\xfa\x21\x3d\x7f\x9f\x4d\x51\x58", 11));
  // The lengths on both sides of each change of header form: 125 is the last in one byte, 126 to
  // 65535 take two more, 65536 takes eight more.
  for (const std::size_t n : {125u, 126u, 65535u, 65536u}) {
    const std::string frame = ClientFrame(Opcode::kBinary, std::string(n, 'z'), mask);
    const std::size_t header = n < 126 ? 2 : n <= 0xffff ? 4 : 10;
    // Header, four mask bytes, payload: for 126 bytes that is 4 + 4 + 126 = 134.
    ASSERT_EQ(frame.size(), header + 4 + n) << n;
    EXPECT_EQ(static_cast<std::uint8_t>(frame[1]) & 0x80, 0x80);  // masked
    EXPECT_EQ(static_cast<std::uint8_t>(frame[header + 4]) ^ mask[0], 'z');
  }
}

TEST(WebSocket, MessagesWholeAndInPiecesWithControlFramesBetween) {
  FrameReader reader;
  // A text in two pieces with a ping between them, then a text long enough for the eight-byte
  // length.
  const std::string stream = ServerFrame(0x01, "[\"units\", ") + ServerFrame(0x89, "hb") +
                             ServerFrame(0x80, "0]") + ServerFrame(0x81, std::string(70000, 'j'));
  // Byte by byte: nothing comes out before it is whole.
  std::vector<Message> got;
  for (const char c : stream) {
    // The view points at a loop variable that is gone after this turn, so Feed has to keep its own
    // copy of the byte.
    reader.Feed(std::string_view(&c, 1));
    while (std::optional<Message> m = reader.Next()) got.push_back(std::move(*m));
  }
  ASSERT_EQ(got.size(), 3u) << reader.Error();
  // The ping comes first although the text began earlier: it is whole before the text's last piece
  // arrives, and it does not disturb the joining of the pieces.
  EXPECT_EQ(got[0].opcode, Opcode::kPing);
  EXPECT_EQ(got[0].payload, "hb");
  EXPECT_EQ(got[1].opcode, Opcode::kText);
  EXPECT_EQ(got[1].payload, "[\"units\", 0]");
  EXPECT_EQ(got[2].payload.size(), 70000u);
  EXPECT_TRUE(reader.Error().empty());
}

TEST(WebSocket, ABrokenStreamIsAnErrorAndNothingAfterItIsRead) {
  // Length code 127 and the eight bytes added below announce 104857600 bytes, but no payload
  // follows, so the length alone must bring the error.
  std::string huge = "\x81\x7f";  // a 100 MiB frame: refused from its header
  for (int i = 7; i >= 0; --i)
    huge += static_cast<char>((std::uint64_t{100} << 20 >> (i * 8)) & 0xff);
  // The masked frame is built with an explicit length of 8, because its zero bytes would end a
  // plain C string early.
  const std::string cases[] = {
      huge,
      std::string("\x81\x82\x00\x00\x00\x00hi", 8),     // masked by the server
      ServerFrame(0xc1, "x"),                           // a reserved bit
      ServerFrame(0x89, std::string(126, 'p')),         // a ping past 125 bytes
      ServerFrame(0x09, "p"),                           // a ping in pieces
      ServerFrame(0x80, "lost"),                        // a continuation of nothing
      ServerFrame(0x01, "a") + ServerFrame(0x81, "b"),  // a new message inside one
      ServerFrame(0x83, "?"),                           // an unknown kind
      // Fragments that together pass the largest message.
      ServerFrame(0x01, std::string(kLargestMessage, 'a')) + ServerFrame(0x80, "b"),
  };
  for (const std::string& bytes : cases) {
    FrameReader reader;
    reader.Feed(bytes);
    // A correct frame after the broken one: it must not come out, nor clear the error.
    reader.Feed(ServerFrame(0x81, "after"));
    // Drains whatever was whole before the fault, so that the checks below see the reader at its
    // end.
    while (reader.Next()) {
    }
    EXPECT_FALSE(reader.Error().empty()) << bytes.substr(0, 12);
    EXPECT_FALSE(reader.Next());
  }
}

}  // namespace
}  // namespace norvalume::sources
