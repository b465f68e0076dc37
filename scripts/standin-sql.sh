# Sourced by the helper scripts that change the running local backend as its service role:
#   source scripts/standin-sql.sh; answer=$(standin_sql "$body")
# `body` is the JSON of one statement and its parameters ({sql, params}); the answer is the JSON
# of its rows. Fails with a message when there is no local backend data or it does not answer.
standin_data="${QUORVANE_BACKEND_DATA:-$QUORVANE_RUN_BUILD_DIR/backend-data}"
if [ ! -s "$standin_data/client.env" ] || [ ! -s "$standin_data/config.json" ]; then
  echo "no local backend data in $standin_data: start the application with scripts/run.sh first" >&2
  exit 1
fi
# shellcheck disable=SC1091
source "$standin_data/client.env"

standin_sql() {
  local key
  key=$(jq -r .service_key "$standin_data/config.json")
  curl -fsS -H "apikey: $key" -H "Authorization: Bearer $key" -H "Content-Type: application/json" \
    --data "$1" "$QUORVANE_BACKEND_URL/_standin/sql" || {
    echo "the local backend at $QUORVANE_BACKEND_URL did not answer: is scripts/run.sh running?" >&2
    exit 1
  }
}
