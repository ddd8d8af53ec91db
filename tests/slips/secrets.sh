# Rows of the secrets' lifecycle: a small lock limit (RLIMIT_MEMLOCK) or none at all is no
# reason to refuse or to say anything; the secrets stay out of dumps either way (see
# secret_cores_test.sh). Root may lock past the limit; without CAP_IPC_LOCK it holds.
secrets_uncapped=()
[ "$(id -u)" = 0 ] && secrets_uncapped=(setpriv --inh-caps=-ipc_lock --bounding-set=-ipc_lock)
printf 'Wächter-7\n' >"$work/secrets-password"

# Runs the twin in $folder under a lock limit of $1 KiB, like twin.
twin_locked() {
    local limit=$1
    shift
    (ulimit -l "$limit" && cd "$folder" && exec "${secrets_uncapped[@]}" "$cli" "$@") \
        </dev/null 2>"$said_file"
    status=$?
}

for secrets_limit in 64 0; do
    for secrets_hash in argon2id md5; do
        begin_row "twin, lock limit $secrets_limit KiB, $secrets_hash: both ways, nothing said"
        printf 'Lieber Herr Nachbar,\n' >"$folder/Brief.txt"
        twin_locked "$secrets_limit" -q --hash "$secrets_hash" \
            --password-file "$work/secrets-password" -o Brief.nw Brief.txt
        [ "$status" = 0 ] && twin_locked "$secrets_limit" -q \
            --password-file "$work/secrets-password" -d -o Zurück.txt Brief.nw
        [ "$status" = 0 ] && ! cmp -s "$folder/Brief.txt" "$folder/Zurück.txt" && status=cmp
        [ -s "$said_file" ] && status="said: $(head -c 60 "$said_file")"
        end_row 0 "Brief.nw Brief.txt Zurück.txt" ""
    done
done
