# Private PostgreSQL clusters for the demo and the tests. Sourced by the scripts beside it.
# A cluster lives in one folder: data/, its socket, its log and its admin password. When the
# caller is root the server runs as the unprivileged system user "postgres".

pg_bindir() {
  local d
  d=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -n "$d" ] || { echo "PostgreSQL server binaries not found" >&2; return 1; }
  echo "$d"
}

# Runs a command as the user that owns the cluster.
as_cluster_user() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# A free TCP port on the loopback interface.
free_port() {
  local port
  for _ in $(seq 1 200); do
    port=$(( 20000 + RANDOM % 20000 ))
    if ! (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

# cluster_init DIR: creates the cluster with password (scram-sha-256) authentication for the
# admin role pcp_admin, on a socket in DIR and on 127.0.0.1.
cluster_init() {
  local dir=$1 bindir
  bindir=$(pg_bindir) || return 1
  mkdir -p "$dir"
  if [ ! -f "$dir/admin.password" ]; then
    (umask 077; head -c 24 /dev/urandom | base64 | tr -d '/+=' > "$dir/admin.password")
  fi
  if [ "$(id -u)" -eq 0 ]; then
    chown -R postgres: "$dir"
    chmod 700 "$dir"
  fi
  if [ ! -f "$dir/data/PG_VERSION" ]; then
    as_cluster_user "$bindir/initdb" -D "$dir/data" -U pcp_admin --pwfile="$dir/admin.password" \
      --auth-local=scram-sha-256 --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
      || { cat "$dir/initdb.log" >&2; return 1; }
  fi
}

# cluster_start DIR PORT [extra server options]
cluster_start() {
  local dir=$1 port=$2 bindir
  shift 2
  bindir=$(pg_bindir) || return 1
  as_cluster_user "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-p $port -k $dir -c listen_addresses=127.0.0.1 $*" start >/dev/null \
    || { tail -n 30 "$dir/server.log" >&2; return 1; }
}

cluster_stop() {
  local dir=$1 bindir
  bindir=$(pg_bindir) || return 1
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_cluster_user "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
}

cluster_running() {
  local dir=$1 bindir
  bindir=$(pg_bindir) || return 1
  as_cluster_user "$bindir/pg_ctl" -D "$dir/data" status >/dev/null 2>&1
}
