#!/usr/bin/env bash
# Makes a registered user a platform administrator of the running local backend (the list only
# the service role writes), so that the user can review companies' VAT claims in the settings:
#   scripts/platform-admin.sh <address>
set -euo pipefail
source "$(dirname "$0")/env.sh"

if [ $# -ne 1 ]; then
  echo "usage: $0 <address>" >&2
  exit 2
fi
source "$QUORVANE_ROOT/scripts/standin-sql.sh"
body=$(jq -n --arg email "$1" '{sql: "insert into public.platform_admins (user_id) select id from auth.users where lower(email) = lower($1) on conflict do nothing returning user_id", params: [$email]}')
answer=$(standin_sql "$body")
if [ "$(jq '.rows | length' <<<"$answer")" = "0" ]; then
  echo "no new platform administrator: $1 is not registered, or is one already" >&2
  exit 1
fi
echo "$1 is a platform administrator"
