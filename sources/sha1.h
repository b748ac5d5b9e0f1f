#pragma once
// SHA-1 (RFC 3174) and base64 (RFC 4648), for the WebSocket handshake only: the server proves it
// read the client's key with base64(sha1(key + a fixed GUID)). Not for anything that needs a
// secure hash.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace norvalume::sources {

std::array<std::uint8_t, 20> Sha1(std::string_view data);
std::string Base64(std::string_view bytes);

}  // namespace norvalume::sources
