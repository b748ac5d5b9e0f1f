#pragma once
// The messages of a BOINC client's GUI RPC, with no I/O: requests as bytes, replies read into
// tasks and conditions. A reply is untrusted: anything it cannot be read as gives an error text.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sources/boinc_task_state.h"
#include "sources/watch_status.h"

namespace norvalume::sources {

inline constexpr char kMessageEnd = '\x03';
inline constexpr std::size_t kLargestReply = 16 * 1024 * 1024;

// A request: the operation's XML inside <boinc_gui_rpc_request>, ended by byte 3.
std::string RpcRequest(std::string_view operation);
std::string Auth1Request();
// auth2 with md5(nonce + password).
std::string Auth2Request(std::string_view nonce, std::string_view password);
std::string ResultsRequest();  // every task, waiting and suspended ones too
std::string ProjectsRequest();
std::string StatusRequest();
std::string OldResultsRequest();  // what the server acknowledged in the last hour
std::string HostInfoRequest();
std::string NoticesRequest();  // every notice the client holds (it needs the password)
// set_run_mode (or set_gpu_mode, for gpu) "never" for seconds: a snooze, which ends by itself.
std::string SnoozeRequest(bool gpu, int seconds);
// set_run_mode (or set_gpu_mode) "restore": back to the mode the user chose for good.
std::string RestoreRequest(bool gpu);

// What a reply said, or why it could not be read.
template <typename T>
struct Reply {
  std::optional<T> value;
  std::string error;
  bool refused = false;  // the client refused the request for want of the password
};

// Whether the client did what a request asked (<success/>); refused when it wants the password.
Reply<bool> ReadSuccess(std::string_view reply);
// The nonce of an auth1 reply.
Reply<std::string> ReadNonce(std::string_view reply);
// Whether auth2 was accepted; an "unauthorized" reply is a value of false.
Reply<bool> ReadAuthorized(std::string_view reply);
// The tasks of a get_results reply from a client that holds what holds says, their host and
// project still to be filled in.
Reply<std::vector<Task>> ReadResults(std::string_view reply, const ClientHolds& holds = {});
// Project URL and name pairs of a get_project_status reply.
Reply<std::vector<std::pair<std::string, std::string>>> ReadProjects(std::string_view reply);
// The tasks of a get_old_results reply: finished, or failed (kError) where the exit status is
// not 0, with when they ended; their host and project still to be filled in.
Reply<std::vector<Task>> ReadOldResults(std::string_view reply);
// The client's and its schedulers' notices in a get_notices reply (other categories are left
// out), their host still to be filled in; refused without the password.
Reply<std::vector<ClientNotice>> ReadNotices(std::string_view reply);
// What a get_host_info reply says of the machine.
struct HostInfo {
  std::string name;     // its own (domain_name)
  bool hasGpu = false;  // the client found a GPU it can use
};
Reply<HostInfo> ReadHostInfo(std::string_view reply);
// What a get_cc_status reply says the client holds: its tasks, its GPU tasks, its transfers.
using ClientStatus = ClientHolds;
Reply<ClientStatus> ReadClientStatus(std::string_view reply);

}  // namespace norvalume::sources
