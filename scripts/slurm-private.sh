#!/usr/bin/env bash
# A private single-node Slurm cluster for the tests: its own munge daemon (own key and socket), slurmctld
# and slurmd with their configuration, state, spool and logs under DIR, listening on loopback only, on
# free ports. Nothing of the machine's own Slurm or munge (/etc/slurm, /run/munge) is used or touched.
#   slurm-private.sh start DIR [CPUS]  starts it and writes DIR/slurm.env with SLURM_CONF, the file every
#                                      Slurm command (sbatch, squeue, scontrol) of the tests must read
#   slurm-private.sh stop DIR          stops it (every job is cancelled first)
#   slurm-private.sh check             exit status 0 when the Debian packages are installed and can run here
# CPUS (default 2) is how many tasks run at once on the node. Fails loudly when a daemon does not start.
set -euo pipefail

command=${1:?usage: slurm-private.sh start|stop DIR [CPUS] | check}

if [ "$command" = check ]; then
  for program in munged slurmctld slurmd sbatch squeue scontrol; do
    command -v "$program" >/dev/null 2>&1 || PATH="$PATH:/usr/sbin" command -v "$program" >/dev/null 2>&1 || {
      echo "slurm-private: $program is not installed (Debian packages munge, slurmctld, slurmd, slurm-client)"
      exit 1
    }
  done
  [ "$(id -u)" -eq 0 ] || { echo "slurm-private: slurmd must run as root to start jobs"; exit 1; }
  exit 0
fi

dir=${2:?usage: slurm-private.sh start|stop DIR [CPUS]}
cpus=${3:-2}
export PATH="$PATH:/usr/sbin"
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
node=fidelosnodo

running() { [ -f "$1" ] && kill -0 "$(cat "$1")" 2>/dev/null; }

stop_pid() {  # stop_pid PIDFILE
  if running "$1"; then
    local pid; pid=$(cat "$1")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -f "$1"
}

free_port() { /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'; }

case "$command" in
start)
  if running "$dir/slurmctld.pid"; then
    echo "slurm-private: already running in $dir"
    exit 0
  fi
  rm -rf "$dir/state" "$dir/spool" "$dir/munge"
  mkdir -p "$dir/state" "$dir/spool" "$dir/munge"
  chmod 700 "$dir/munge"
  # A key of this cluster only, readable by its owner.
  (umask 077; dd if=/dev/urandom of="$dir/munge/munge.key" bs=1024 count=1 2>/dev/null)
  munged --force --socket="$dir/munge/munge.socket" --key-file="$dir/munge/munge.key" \
    --pid-file="$dir/munge/munged.pid" --log-file="$dir/munge/munged.log" --seed-file="$dir/munge/munged.seed" </dev/null >/dev/null 2>&1
  cat > "$dir/slurm.conf" <<CONF
ClusterName=fidelos
SlurmctldHost=$(hostname)(127.0.0.1)
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
SlurmUser=$(id -un)
SlurmdUser=root
AuthType=auth/munge
CryptoType=crypto/munge
AuthInfo=socket=$dir/munge/munge.socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/backfill
SchedulerParameters=sched_interval=1,bf_interval=1
ReturnToService=2
MpiDefault=none
MailProg=/bin/true
JobRequeue=1
KillWait=5
MinJobAge=600
InactiveLimit=0
SlurmdTimeout=60
NodeName=$node NodeHostname=$(hostname) NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=fidelos Nodes=ALL Default=YES MaxTime=INFINITE State=UP
CONF
  export SLURM_CONF="$dir/slurm.conf"
  # The daemons must not hold the caller's output open.
  slurmctld -i -f "$SLURM_CONF" </dev/null >/dev/null 2>&1
  slurmd -N "$node" -f "$SLURM_CONF" </dev/null >/dev/null 2>&1
  for _ in $(seq 1 120); do
    if sinfo -h -o '%T' 2>/dev/null | grep -q '^idle'; then break; fi
    sleep 0.25
  done
  if ! sinfo -h -o '%T' 2>/dev/null | grep -q '^idle'; then
    echo "slurm-private: the node did not come up; the logs follow" >&2
    tail -n 30 "$dir/slurmctld.log" "$dir/slurmd.log" >&2 || true
    "$0" stop "$dir" || true
    exit 1
  fi
  echo "SLURM_CONF=$SLURM_CONF" > "$dir/slurm.env"
  echo "slurm-private: running in $dir ($cpus CPUs)"
  ;;
stop)
  if [ -f "$dir/slurm.conf" ] && running "$dir/slurmctld.pid"; then
    SLURM_CONF="$dir/slurm.conf" scancel --quiet --full --partition=fidelos 2>/dev/null || true
  fi
  stop_pid "$dir/slurmd.pid"
  stop_pid "$dir/slurmctld.pid"
  stop_pid "$dir/munge/munged.pid"
  ;;
*)
  echo "usage: slurm-private.sh start|stop DIR [CPUS] | check" >&2
  exit 2
  ;;
esac
