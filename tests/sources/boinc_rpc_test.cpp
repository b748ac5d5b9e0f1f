/*
 * Hand-built replies in the form of the BOINC client's GUI RPC go to the reading functions, and
 * the tasks, holds, projects, old results and notices that come back are compared with what is
 * expected; no connection is opened. The builders nest: Active gives the element of a started
 * task, Result sets it into a result, and Reply wraps a body as a whole message. The readers hand
 * back a value or an error text, so a missing value is how a refused reply shows. The tests share
 * the builders but no state, and can run in any order.
 */
#include "sources/boinc_rpc.h"

#include <gtest/gtest.h>

#include <string>

namespace norvalume::sources {
namespace {

// A result as a real client (7.20) sends it, with the parts the tests vary.
std::string Result(const std::string& name, int state, const std::string& extra,
                   const std::string& active) {
  // The extra text goes in as raw elements beside the fixed ones, and the active text is either
  // empty or what Active builds. The address, deadline and remaining time are the same for each
  // result because the table of task states checks those three values in every row; a change here
  // has to be made there too.
  return "<result>\n    <name>" + name + "</name>\n    <wu_name>wu_" + name +
         "</wu_name>\n    <project_url>http://test.norvalume.invalid/</project_url>\n"
         "    <final_elapsed_time>0.000000</final_elapsed_time>\n    <state>" +
         std::to_string(state) +
         "</state>\n    <report_deadline>1798664704.000000</report_deadline>\n"
         "    <estimated_cpu_time_remaining>21.951345</estimated_cpu_time_remaining>\n" +
         extra + active + "</result>\n";
}
// The fraction is text rather than a number so that a test can send what no double would print as,
// such as "1e999", or "nan" exactly as spelt. In the table of states the pair 1, 2 goes with a
// task being computed and 9, 1 with one that is held or waits its turn.
std::string Active(int taskState, int schedulerState, const std::string& fraction) {
  return "<active_task>\n    <active_task_state>" + std::to_string(taskState) +
         "</active_task_state>\n    <scheduler_state>" + std::to_string(schedulerState) +
         "</scheduler_state>\n    <fraction_done>" + fraction +
         "</fraction_done>\n    <elapsed_time>9.039560</elapsed_time>\n</active_task>\n";
}
// The byte 3 ends a message, in replies as in requests. It has to stay last in its literal: a hex
// digit written straight after \x03 would be read as part of the escape.
std::string Reply(const std::string& body) {
  return "<boinc_gui_rpc_reply>\n" + body + "</boinc_gui_rpc_reply>\n\x03";
}

TEST(BoincRpc, RequestsAreFramedAndTheHandshakeHashesNonceAndPassword) {
  EXPECT_EQ(ResultsRequest(),
            "<boinc_gui_rpc_request>\n<get_results>\n<active_only>0</active_only>\n</get_results>\n"
            "</boinc_gui_rpc_request>\n\x03");
  // The nonce goes into the hash as the very characters that came. Read as a number and printed
  // again, 1798059914.804341 could change in its last digits, and the client would then compute
  // another hash.
  EXPECT_EQ(
      Auth2Request("1798059914.804341", "secret"),
      RpcRequest("<auth2>\n<nonce_hash>3838ee9538b44a4284ec4000b60da2a1</nonce_hash>\n</auth2>"));
  EXPECT_EQ(ReadNonce(Reply("<nonce>1798059914.804341</nonce>\n")).value, "1798059914.804341");
  // Three outcomes are kept apart: true, false and no value. An empty optional is not equal to
  // false, so the check for a refusal would fail if the reader merely gave up on the reply.
  EXPECT_EQ(ReadAuthorized(Reply("<authorized/>\n")).value, true);
  EXPECT_EQ(ReadAuthorized(Reply("<unauthorized/>\n")).value, false);
  EXPECT_FALSE(ReadAuthorized(Reply("<other/>\n")).value);
}

TEST(BoincRpc, TaskStatesFromTheClientsFields) {
  const ClientHolds none;
  // Reason 4 with a delay reads as "snoozed"; the same 4 without one, as in the network hold
  // below, reads as "user_request". The seconds left are what tells the two apart.
  ClientHolds snoozed;
  snoozed.tasks = {4, 3598.5};
  // A hold on the GPU alone must touch only tasks that use one: with this same hold the row
  // "gpu-held" is suspended for "batteries", while "cpu-free" goes on running.
  ClientHolds gpuOnBatteries;
  gpuOnBatteries.gpu = {1, std::nullopt};
  // The network hold gives a download its reason but leaves its state at downloading, where a hold
  // on the tasks turns a waiting task into a suspended one.
  ClientHolds networkHeld;
  networkHeld.network = {4, std::nullopt};
  // The loop expects usesGpu wherever a row's text holds "GPU" in capitals, so no other row may
  // contain that word; the name "gpu-held" is in small letters and does not count.
  const std::string gpu = "<resources>1 CPU + 1 NVIDIA GPU</resources>\n";
  const struct {
    std::string result;
    TaskState state;
    // Null means that no reason is expected. EXPECT_STREQ takes two null pointers as equal and a
    // null against a text as different, so such rows also fail when a reason turns up.
    const char* reason;
    // This is the fraction after reading, not the one sent: "over" sends 1.5 and is cut to 1, and
    // "sending" has no active task at all yet counts as 1, its computing being done.
    double fraction;
    // Last and with a default, so that rows without a hold can leave it out.
    ClientHolds holds = {};
  } cases[] = {
      {Result("run", 2, "", Active(1, 2, "0.268288")), TaskState::kRunning, nullptr, 0.268288},
      {Result("preempted", 2, "", Active(9, 1, "0.5")), TaskState::kWaiting, "preempted", 0.5},
      {Result("by-user", 2, "<suspended_via_gui/>\n", Active(9, 1, "0.4")), TaskState::kSuspended,
       "user_request", 0.4},
      {Result("project-held", 2, "<project_suspended_via_gui/>\n", ""), TaskState::kSuspended,
       "project_suspended", 0},
      {Result("waiting", 2, "", ""), TaskState::kWaiting, "to_start", 0},
      {Result("memory", 2, "<too_large/>\n", Active(9, 1, "0.1")), TaskState::kWaiting, "memory",
       0.1},
      {Result("postponed", 2,
              "<scheduler_wait/>\n<scheduler_wait_reason>no heartbeat"
              "</scheduler_wait_reason>\n",
              ""),
       TaskState::kWaiting, "postponed", 0},
      {Result("network", 2, "<network_wait/>\n", ""), TaskState::kWaiting, "network", 0},
      {Result("fetching", 1, "", ""), TaskState::kDownloading, nullptr, 0},
      {Result("fetching-held", 1, "", ""), TaskState::kDownloading, "user_request", 0, networkHeld},
      {Result("sending", 4, "", ""), TaskState::kUploading, nullptr, 1},
      {Result("uploaded", 5, "", ""), TaskState::kReadyToReport, nullptr, 1},
      {Result("acknowledged", 5, "<ready_to_report/>\n<got_server_ack/>\n", ""),
       TaskState::kFinished, nullptr, 1},
      {Result("crashed", 3, "", ""), TaskState::kFailed, "computation", 0},
      {Result("aborted", 6, "", Active(1, 2, "0.3")), TaskState::kFailed, "aborted", 0.3},
      {Result("over", 2, "", Active(1, 2, "1.5")), TaskState::kRunning, nullptr, 1},
      // Failures as the real client holds them: the exit status says it, whatever the state.
      {Result("download-failed", 1, "<ready_to_report/>\n<exit_status>-186</exit_status>\n", ""),
       TaskState::kFailed, "download", 0},
      {Result("download-failed-restarted", 5,
              "<ready_to_report/>\n<exit_status>-186</exit_status>\n", ""),
       TaskState::kFailed, "download", 0},
      {Result("upload-failed", 7, "<exit_status>-187</exit_status>\n", ""), TaskState::kFailed,
       "upload", 0},
      {Result("upload-given-up", 4, "<ready_to_report/>\n", ""), TaskState::kFailed, "upload", 0},
      {Result("aborted-by-user", 6, "<exit_status>203</exit_status>\n", ""), TaskState::kFailed,
       "aborted", 0},
      {Result("aborted-restarted", 5, "<ready_to_report/>\n<exit_status>203</exit_status>\n", ""),
       TaskState::kFailed, "aborted", 0},
      {Result("signalled", 3, "<exit_status>193</exit_status>\n", ""), TaskState::kFailed,
       "computation", 0},
      {Result("reported", 5, "<ready_to_report/>\n<exit_status>0</exit_status>\n", ""),
       TaskState::kReadyToReport, nullptr, 1},
      // The client's own holds: its tasks, its GPU tasks alone.
      {Result("snoozed", 2, "", Active(9, 1, "0.7")), TaskState::kSuspended, "snoozed", 0.7,
       snoozed},
      {Result("gpu-held", 2, gpu, Active(9, 1, "0.2")), TaskState::kSuspended, "batteries", 0.2,
       gpuOnBatteries},
      {Result("cpu-free", 2, "", Active(1, 2, "0.2")), TaskState::kRunning, nullptr, 0.2,
       gpuOnBatteries},
  };
  for (const auto& c : cases) {
    // The holds are handed in beside the reply because the results do not carry them; the reader
    // joins the two to settle state and reason.
    const auto read = ReadResults(Reply("<results>\n" + c.result + "</results>\n"), c.holds);
    ASSERT_TRUE(read.value) << read.error;
    ASSERT_EQ(read.value->size(), 1u);
    const Task& t = read.value->front();
    EXPECT_EQ(t.state, c.state) << c.result;
    EXPECT_STREQ(TaskReasonToken(t), c.reason) << c.result;
    // The fraction is checked for failed tasks as well: "aborted" still has its active task and
    // keeps 0.3, while "crashed" has none and reads 0, with fractionKnown false to say that this 0
    // is no measurement.
    EXPECT_DOUBLE_EQ(t.fractionDone, c.fraction) << c.result;
    // A failed task without its active task has no fraction the client still gives.
    EXPECT_EQ(t.fractionKnown,
              c.state != TaskState::kFailed || c.result.find("<active_task>") != std::string::npos)
        << c.result;
    EXPECT_EQ(t.usesGpu, c.result.find("GPU") != std::string::npos) << c.result;
    EXPECT_EQ(t.projectUrl, "http://test.norvalume.invalid/");
    // The client sends the deadline with decimals, 1798664704.000000, and it is kept as whole
    // seconds.
    EXPECT_EQ(t.deadline, 1798664704);
    EXPECT_DOUBLE_EQ(t.remainingSeconds, 21.951345);
    if (t.reason == TaskReason::kPostponed) {
      EXPECT_EQ(t.reasonDetail, "no heartbeat");
    }
  }
}

// Hostile or broken replies: a host error with a reason, never a crash or a task made up.
TEST(BoincRpc, RepliesThatCannotBeReadAreErrors) {
  // One bad result spoils the whole reply; it is not skipped in favour of the others. 1e999 is
  // beyond a double, the third case has a result without a name, and the last is over the size
  // limit because kLargestReply spaces are already the full allowance before the tags are added.
  const std::string cases[] = {
      Reply("<results>\n" + Result("nan", 2, "", Active(1, 2, "nan")) + "</results>\n"),
      Reply("<results>\n" + Result("huge", 2, "", Active(1, 2, "1e999")) + "</results>\n"),
      Reply("<results>\n<result><state>2</state></result>\n</results>\n"),
      // A state no client has (found by fuzzing: it was cast to int as it came).
      Reply("<results>\n<result><name>t</name><state>6e78</state></result>\n</results>\n"),
      Reply("<results>\n<result><name>t</name><state>-3</state></result>\n</results>\n"),
      Reply("<error>unauthorized</error>\n"),
      Reply("<nothing/>"),
      "<other_reply><results/></other_reply>\x03",
      "<boinc_gui_rpc_reply><results>",
      Reply("<results>" + std::string(kLargestReply, ' ') + "</results>"),
  };
  for (const std::string& reply : cases) {
    const auto read = ReadResults(reply);
    // Only the first 60 characters are shown on failure, since the last case is as long as the
    // largest reply.
    EXPECT_FALSE(read.value) << reply.substr(0, 60);
    EXPECT_FALSE(read.error.empty());
  }
  // The client's own word has to survive into the error, so that whoever reads it learns why the
  // host gave nothing.
  EXPECT_NE(ReadResults(Reply("<error>unauthorized</error>\n")).error.find("unauthorized"),
            std::string::npos);
}

TEST(BoincRpc, ProjectNamesAndTheClientsOwnSuspension) {
  // An escaped ampersand is decoded here, while a bare one is kept in NamesWithABareAmpersand; a
  // change to the reading of names has to satisfy both.
  const auto projects = ReadProjects(
      Reply("<projects><project><master_url>http://a/</master_url><project_name>Alpha &amp; Co"
            "</project_name></project></projects>"));
  ASSERT_TRUE(projects.value);
  EXPECT_EQ(projects.value->at(0),
            (std::pair<std::string, std::string>{"http://a/", "Alpha & Co"}));
  const struct {
    std::string status;
    Hold tasks;
    // A row that leaves out the GPU or the network still checks them: the default is no hold, and
    // the loop compares all three, so a hold on the tasks must not spill over to the others.
    Hold gpu = {};
    Hold network = {};
  } statuses[] = {
      {"<task_mode>2</task_mode><task_suspend_reason>0</task_suspend_reason>", {}},
      {"<task_mode>3</task_mode>", {4, {}}},  // "never", for good: the user's
      {"<task_suspend_reason>4</task_suspend_reason>", {4, {}}},
      {"<task_suspend_reason>1</task_suspend_reason>", {1, {}}},  // on batteries
      // A snooze, as the client says it: "never" with its delay, and the user as the reason.
      {"<task_mode>3</task_mode><task_mode_delay>3598.5</task_mode_delay>"
       "<task_suspend_reason>4</task_suspend_reason>",
       {4, 3598.5}},
      {"<gpu_mode>3</gpu_mode><gpu_mode_delay>3500</gpu_mode_delay>"
       "<network_suspend_reason>2048</network_suspend_reason>",
       {},
       {4, 3500},
       {2048, {}}},
  };
  for (const auto& c : statuses) {
    const auto read = ReadClientStatus(Reply("<cc_status>" + c.status + "</cc_status>"));
    ASSERT_TRUE(read.value) << c.status;
    // The first pair gives the list its element type; the two in bare braces could not be deduced
    // by themselves.
    for (const auto& [got, want] : {std::pair{read.value->tasks, c.tasks},
                                    {read.value->gpu, c.gpu},
                                    {read.value->network, c.network}}) {
      EXPECT_EQ(got.reason, want.reason) << c.status;
      EXPECT_EQ(got.snoozeSecondsLeft, want.snoozeSecondsLeft) << c.status;
    }
  }
  EXPECT_STREQ(SuspendReasonToken(4), "user_request");
  EXPECT_STREQ(SuspendReasonToken(4100), "no_gui_keepalive");
  // A number without a token of its own still gives a word, so a new reason from a client can be
  // shown.
  EXPECT_STREQ(SuspendReasonToken(77), "other");
}

// Times from a host are made ones arithmetic and dates can hold: no overflow, no year 318857.
TEST(BoincRpc, TimesBeyondAnyRangeAreClamped) {
  const auto read = [](const std::string& deadline, const std::string& remaining) {
    const std::string result = "<result><name>t</name><state>2</state><report_deadline>" +
                               deadline + "</report_deadline><estimated_cpu_time_remaining>" +
                               remaining + "</estimated_cpu_time_remaining></result>";
    return ReadResults(Reply("<results>" + result + "</results>")).value->front();
  };
  EXPECT_EQ(read("9999999999999", "1").deadline, 253402300799);  // 9999-12-31 23:59:59
  // 1e300 fits no integer type, and converting such a double is undefined, so the bound has to be
  // applied before the conversion. The case above would fit 64 bits and does not show this.
  EXPECT_EQ(read("1e300", "1").deadline, 253402300799);
  // A negative deadline becomes no deadline, not the year 1970, whereas a negative remaining time
  // below becomes 0.
  EXPECT_EQ(read("-5", "1").deadline, std::nullopt);
  // The bound of 1e10 seconds is about 317 years.
  EXPECT_DOUBLE_EQ(read("1", "9.3e18").remainingSeconds, 1e10);
  EXPECT_DOUBLE_EQ(read("1", "-20").remainingSeconds, 0);
}

// The client writes names unescaped: a project "R&D lab" and a task "R&D run" read as named.
TEST(BoincRpc, NamesWithABareAmpersand) {
  // Strict XML refuses a bare ampersand, which would lose every task of the host for the sake of
  // one name.
  const auto tasks = ReadResults(
      Reply("<results>\n" + Result("R&D run_0", 2, "", Active(1, 2, "0.5")) + "</results>\n"));
  ASSERT_TRUE(tasks.value) << tasks.error;
  EXPECT_EQ(tasks.value->front().name, "R&D run_0");
  const auto projects =
      ReadProjects(Reply("<projects>\n<project>\n<master_url>http://rd.invalid/</master_url>\n"
                         "<project_name>R&D lab</project_name>\n</project>\n</projects>\n"));
  ASSERT_TRUE(projects.value) << projects.error;
  EXPECT_EQ(projects.value->front().second, "R&D lab");
}

// The client's old results, as it writes them: the exit status tells a failure.
TEST(BoincRpc, OldResultsWithTheirOutcome) {
  // Elapsed and CPU time differ, as do the times of completion and creation, so that a reader
  // taking the wrong element is caught.
  const auto old = [](const std::string& name, int exitStatus) {
    return "    <old_result>\n         <project_url>http://test.norvalume.invalid/</project_url>\n"
           "         <result_name>" +
           name + "</result_name>\n         <app_name>app</app_name>\n         <exit_status>" +
           std::to_string(exitStatus) +
           "</exit_status>\n         <elapsed_time>61.250000</elapsed_time>\n"
           "         <cpu_time>60.000000</cpu_time>\n"
           "         <completed_time>1798664704.500000</completed_time>\n"
           "         <create_time>1798660000.000000</create_time>\n    </old_result>\n";
  };
  const auto read = ReadOldResults(
      Reply("<old_results>\n" + old("done", 0) + old("gone-wrong", -186) + "</old_results>\n"));
  ASSERT_TRUE(read.value) << read.error;
  ASSERT_EQ(read.value->size(), 2u);
  EXPECT_EQ((*read.value)[0].name, "done");
  EXPECT_EQ((*read.value)[0].state, TaskState::kFinished);
  // Completion at 1798664704.5 is cut to the whole second, not rounded up.
  EXPECT_EQ((*read.value)[0].endedAt, 1798664704);
  EXPECT_DOUBLE_EQ((*read.value)[0].elapsedSeconds, 61.25);
  EXPECT_EQ((*read.value)[1].state, TaskState::kFailed);
  // The same exit status, -186, marks a failed download among the current results too.
  EXPECT_EQ((*read.value)[1].reason, TaskReason::kDownload);
  EXPECT_EQ((*read.value)[1].projectUrl, "http://test.norvalume.invalid/");
  // A client that does not know the request says so: no old results, with the reason.
  EXPECT_FALSE(ReadOldResults(Reply("<error>unrecognized op</error>\n")).value);
  // An empty list is a proper answer with no entries, unlike the error above, which has no value.
  EXPECT_EQ(ReadOldResults(Reply("<old_results>\n</old_results>\n")).value->size(), 0u);
}

// The client's notices as the real one writes them (its text in CDATA), the client's and its
// schedulers' alone; without the password it answers with an element of its own.
TEST(BoincRpc, NoticesOfTheClientAndItsSchedulers) {
  // The text stands between line breaks inside its CDATA, and the checks expect it without them.
  const auto notice = [](const std::string& category, int seqno, const std::string& text) {
    return "<notice>\n   <title></title>\n   <description><![CDATA[\n" + text +
           "\n]]></description>\n   <create_time>1798271990.091440</create_time>\n"
           "   <arrival_time>1798271990.091440</arrival_time>\n   <is_private>0</is_private>\n"
           "   <project_name>Norvalume Test</project_name>\n   <category>" +
           category + "</category>\n   <link><![CDATA[]]></link>\n   <seqno>" +
           std::to_string(seqno) + "</seqno>\n</notice>\n";
  };
  const auto read = ReadNotices(
      Reply("<notices>\n" + notice("scheduler", 1, "The project says <b>hello</b> & more") +
            notice("news", 2, "a project's news") +
            notice("client", 3, "BOINC can't access the Internet") + "</notices>\n"));
  ASSERT_TRUE(read.value) << read.error;
  ASSERT_EQ(read.value->size(), 2u);
  // Inside CDATA tags and ampersands are plain characters, so the markup comes through as text.
  EXPECT_EQ((*read.value)[0].text, "The project says <b>hello</b> & more");
  EXPECT_EQ((*read.value)[0].seqno, 1);
  EXPECT_EQ((*read.value)[0].arrivedAt, 1798271990);
  EXPECT_EQ((*read.value)[0].project, "Norvalume Test");
  // The news between the two is left out, and the client's own numbers stay: 1 is followed by 3.
  EXPECT_EQ((*read.value)[1].seqno, 3);
  const auto refused = ReadNotices(Reply("<unauthorized/>\n"));
  EXPECT_FALSE(refused.value);
  // A refusal is flagged apart from the missing value, so a caller can tell a password problem
  // from a reply it cannot read.
  EXPECT_TRUE(refused.refused);
}

}  // namespace
}  // namespace norvalume::sources
