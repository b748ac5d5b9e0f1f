#pragma once
// MD5 (RFC 1321), for the BOINC client's password handshake only: the client asks for
// md5(nonce + password) in lower-case hex. Not for anything that needs a secure hash.
#include <string>
#include <string_view>

namespace norvalume::sources {

// The digest of data as 32 lower-case hex digits.
std::string Md5Hex(std::string_view data);

}  // namespace norvalume::sources
