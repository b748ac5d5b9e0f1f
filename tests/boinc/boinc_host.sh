#!/usr/bin/env bash
# A real BOINC client for the tests, offline, in a data folder of its own: one anonymous-platform
# project whose tasks run the tiny science application at once.
#   boinc_host.sh start DIR PORT PASSWORD APP TASK...
#     TASK: name:seconds[:stall fraction, or "fail" to fail at the end[:seconds to its deadline]]
#       or name:seconds:download (its input is still to come, from $FILE_SERVER/in_name) or
#       name:seconds:upload (it ran; its output, gone from the disk, is still to go to
#       $FILE_SERVER)
#   boinc_host.sh stop DIR
#   boinc_host.sh restart DIR PORT PASSWORD   (stop, then the same client again on what it kept)
#   boinc_host.sh build APP     (the science application, for a build that has no target for it)
# start returns once the client answers on PORT; stop ends it and waits.
set -euo pipefail
# PROJECT_URL: the project's address (a stand-in's, project_server.py, for one that reports its
# tasks); its folder is named as the client names it.
url=${PROJECT_URL:-http://test.norvalume.invalid/}
project_name=${PROJECT_NAME:-Norvalume Test}  # written as the client writes it: unescaped
project=$(sed -e 's,^[a-z]*://,,' -e 's,/$,,' -e 's,[^A-Za-z0-9.-],_,g' <<<"$url")

start() {
  local dir=$1 port=$2 password=$3 app=$4
  shift 4
  mkdir -p "$dir/projects/$project" "$dir/slots"
  cp "$app" "$dir/projects/$project/science_app"
  printf '%s\n' "$password" >"$dir/gui_rpc_auth.cfg"
  cat >"$dir/projects/$project/app_info.xml" <<XML
<app_info>
  <app><name>science</name></app>
  <file_info><name>science_app</name><executable/></file_info>
  <app_version><app_name>science</app_name><version_num>100</version_num>
    <file_ref><file_name>science_app</file_name><main_program/></file_ref></app_version>
</app_info>
XML
  cat >"$dir/account_$project.xml" <<XML
<account><master_url>$url</master_url><authenticator>test</authenticator><project_name>$project_name</project_name></account>
XML
  cat >"$dir/cc_config.xml" <<XML
<cc_config><options><skip_cpu_benchmarks>1</skip_cpu_benchmarks><ncpus>8</ncpus><report_results_immediately>1</report_results_immediately><dont_contact_ref_site>1</dont_contact_ref_site></options></cc_config>
XML
  cat >"$dir/global_prefs_override.xml" <<XML
<global_preferences><suspend_cpu_usage>0</suspend_cpu_usage><run_on_batteries>1</run_on_batteries>
<cpu_usage_limit>100</cpu_usage_limit><max_ncpus_pct>100</max_ncpus_pct><run_if_user_active>1</run_if_user_active></global_preferences>
XML
  local now deadline
  now=$(date +%s)
  deadline=$((now + 7 * 86400))
  {
    echo "<client_state>"
    echo "<project><master_url>$url</master_url><project_name>$project_name</project_name><anonymous_platform/></project>"
    echo "<app><name>science</name></app>"
    echo "<file><name>science_app</name><status>1</status><executable/></file>"
    echo "<app_version><app_name>science</app_name><version_num>100</version_num><platform>x86_64-pc-linux-gnu</platform>"
    echo "<avg_ncpus>1</avg_ncpus><flops>1e9</flops><file_ref><file_name>science_app</file_name><main_program/></file_ref></app_version>"
    local task name seconds stall due
    for task in "$@"; do
      IFS=: read -r name seconds stall due <<<"$task"
      local state=2 input="" output=""
      case $stall in
        download)
          state=1
          echo "<file><name>in_$name</name><nbytes>10</nbytes><max_nbytes>0</max_nbytes><status>0</status><url>${FILE_SERVER:?}/in_$name</url></file>"
          input="<file_ref><file_name>in_$name</file_name><open_name>in</open_name></file_ref>"
          stall=1 ;;
        upload)
          state=4
          echo "<file><name>out_$name</name><nbytes>10</nbytes><max_nbytes>100000</max_nbytes><status>1</status><upload_when_present/><url>${FILE_SERVER:?}/upload</url></file>"
          output="<file_ref><file_name>out_$name</file_name><open_name>out</open_name></file_ref>"
          stall=1 ;;
      esac
      echo "<workunit><name>wu_$name</name><app_name>science</app_name><version_num>100</version_num>"
      echo "<command_line>$seconds ${stall:-1}</command_line><rsc_fpops_est>$((seconds))e9</rsc_fpops_est>"
      echo "<rsc_fpops_bound>1e15</rsc_fpops_bound><rsc_memory_bound>1e8</rsc_memory_bound><rsc_disk_bound>1e8</rsc_disk_bound>$input</workunit>"
      echo "<result><name>$name</name><final_cpu_time>0</final_cpu_time><exit_status>0</exit_status><state>$state</state>$output"
      echo "<platform>x86_64-pc-linux-gnu</platform><version_num>100</version_num><wu_name>wu_$name</wu_name>"
      echo "<report_deadline>$((due ? now + due : deadline))</report_deadline><received_time>$now</received_time></result>"
    done
    echo "</client_state>"
  } >"$dir/client_state.xml"
  launch "$dir" "$port" "$password"
}

# The client in DIR, as it stands there, answering on PORT.
launch() {
  local dir=$1 port=$2 password=$3
  (cd "$dir" && exec setsid boinc --dir "$dir" --gui_rpc_port "$port" --no_gpus --allow_multiple_clients \
    </dev/null >>"$dir/client.log" 2>&1) &
  echo $! >"$dir/client.pid"
  for _ in $(seq 200); do
    boinccmd --host "localhost:$port" --passwd "$password" --get_cc_status >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "boinc_host: the client on port $port did not answer" >&2
  tail -20 "$dir/client.log" >&2
  return 1
}

restart() {
  stop "$1"
  launch "$@"
}

build() {
  g++ -O2 "$(dirname "$0")/science_app.cpp" -o "$1" -lboinc_api -lboinc -pthread
}

stop() {
  local dir=$1 pid
  [ -f "$dir/client.pid" ] || return 0
  pid=$(cat "$dir/client.pid")
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
  # Its science applications, which outlive a client killed: they run in its slots.
  local proc cwd
  for proc in /proc/[0-9]*; do
    cwd=$(readlink "$proc/cwd" 2>/dev/null) || continue
    [[ $cwd == "$dir/slots/"* ]] && kill -9 "${proc#/proc/}" 2>/dev/null
  done
  true
  rm -f "$dir/client.pid"
}

"$@"
