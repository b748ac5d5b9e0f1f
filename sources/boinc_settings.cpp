/*
 * Reads the BOINC section of a settings file into the hosts to ask, the password and the project
 * filter. The host list is split into entries, each is parsed and duplicates are dropped; entries
 * that cannot be parsed go to the caller's rejected list. The password is held by a PasswordFile
 * that lives on inside the returned settings and reads its file again when the file's stamp
 * changes.
 */
#include "sources/boinc_settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>
#include <set>
#include <utility>

#include "settings/settings.h"
#include "system/known_folders.h"
#include "system/network.h"

namespace norvalume::sources {
namespace {

// The whole text must be a number from 1 to 65535. "31416x", "+80", "0", "70000" and "" all give
// nullopt.
std::optional<int> Port(std::string_view text) {
  int port = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (ec != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535)
    return std::nullopt;
  return port;
}

// "pc" and "::1" get the default port, while "pc:31417" and "[::1]:31417" name their own. A bad
// port rejects the entry instead of falling back to the default.
std::optional<HostAddress> ParseHost(std::string_view entry) {
  HostAddress address;
  address.port = kDefaultRpcPort;
  std::string_view host = entry;
  if (entry.starts_with('[')) {  // [v6] or [v6]:port
    const std::size_t close = entry.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // For "[::1]" the bracket closes at index 4, so three characters are taken.
    host = entry.substr(1, close - 1);
    const std::string_view rest = entry.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      const std::optional<int> port = Port(rest.substr(1));
      if (!port) return std::nullopt;
      address.port = *port;
    }
  } else if (const std::size_t colon = entry.rfind(':'); colon != std::string_view::npos) {
    // The first colon is not the last, so there are at least two.
    if (entry.find(':') != colon) {
      host = entry;  // a bare IPv6 address: no port can be told from it
    } else {
      host = entry.substr(0, colon);
      const std::optional<int> port = Port(entry.substr(colon + 1));
      if (!port) return std::nullopt;
      address.port = *port;
    }
  }
  // Catches what the branches let through: "[]" and ":31416" leave an empty host, and "pc/x" has a
  // slash.
  if (host.empty() || host.find_first_of(" \t[]/") != std::string_view::npos) return std::nullopt;
  address.host = std::string(host);
  return address;
}

// The password from reader; "" when it cannot be read.
std::string ReadPassword(system::ByteReader& reader) {
  std::string text;
  char buffer[4096];
  // A password is a line: a file of more than a few kilobytes is not one.
  while (text.size() < 64 * 1024) {
    const std::ptrdiff_t n = reader.Read(buffer, sizeof buffer);
    // End of file and a failed read both end the loop; what came before is kept.
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.find('\n') != std::string::npos) break;
  }
  // Without a line end, find_first_of gives npos and the whole text is the line.
  std::string_view line = std::string_view(text).substr(0, text.find_first_of("\r\n"));
  if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);  // as Windows' editors save it
  return std::string(TrimBlanks(line));
}

}  // namespace

std::vector<HostAddress> ParseHosts(std::string_view text, std::vector<std::string>& rejected) {
  std::vector<HostAddress> hosts;
  // One address under several spellings ("127.1", "2130706433") is asked once, as first written.
  std::set<std::pair<std::string, int>> seen;
  for (const std::string_view entry : ListItems(text)) {
    if (const std::optional<HostAddress> host = ParseHost(entry)) {
      // This name serves only as the key for comparing: numeric where possible, else as written,
      // then in lower case. The host is returned in its original spelling.
      std::string name = system::NumericAddress(host->host).value_or(host->host);
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      // The port is part of the key, so one host on two ports is kept twice. A duplicate is
      // dropped without being listed as rejected.
      if (seen.emplace(std::move(name), host->port).second) hosts.push_back(*host);
    } else {
      rejected.emplace_back(entry);
    }
  }
  return hosts;
}

std::string ReadPasswordFile(const std::string& path, system::FileSystem& files) {
  const std::unique_ptr<system::ByteReader> reader = files.OpenForReading(path);
  return reader ? ReadPassword(*reader) : "";
}

std::string PasswordFile::Current() {
  const std::unique_ptr<system::ByteReader> reader = files_.OpenForReading(path_);
  if (!reader) {
    // Forgetting the stamp makes a file that comes back be read again, even if its stamp is the
    // same as before.
    read_.reset();
    return password_ = "";
  }
  // Taken before the content is read, so a later change that alters the stamp causes another read.
  // With no stamp to compare, the file is read on every call.
  const std::optional<system::FileStamp> stamp = reader->Stamp();
  if (stamp && read_ && *stamp == *read_) return password_;
  read_ = stamp;
  return password_ = ReadPassword(*reader);
}

std::optional<BoincSettings> LoadBoincSettings(const std::string& path, system::FileSystem& files,
                                               std::vector<std::string>& rejected,
                                               bool* hostsTooLong) {
  const std::string section(kBoincSection);
  BoincSettings settings;
  // Read whole: a farm's list may be longer than any path.
  const std::optional<std::string> hosts = ReadWholeSetting(path, section, "HOSTS");
  // Both a list that could not be read whole and one without a usable host return nullopt; this
  // flag tells them apart. In the second case rejected holds the entries that failed.
  if (hostsTooLong != nullptr) *hostsTooLong = !hosts;
  if (!hosts) return std::nullopt;
  settings.hosts = ParseHosts(*hosts, rejected);
  if (settings.hosts.empty()) return std::nullopt;
  std::string passwordFile = ReadSetting(path, section, "PASSWORD_FILE");
  if (passwordFile.empty()) passwordFile = system::BoincDataFolder() + "/gui_rpc_auth.cfg";
  const auto password = std::make_shared<PasswordFile>(passwordFile, files);
  settings.password = password->Current();
  // The lambda shares ownership of the PasswordFile, which therefore outlives this function. The
  // password field above stays as it was at loading. The files object must outlive the settings,
  // as the PasswordFile goes on opening its file through it.
  settings.currentPassword = [password] { return password->Current(); };
  settings.projectFilter = ReadSetting(path, section, "PROJECT");
  return settings;
}

}  // namespace norvalume::sources
