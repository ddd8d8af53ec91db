# Notes any call of libsodium that comes before sodium_init: such a call is the line
# LIBSODIUM-BEFORE-INIT. Used by secret_cores_test.sh.
set breakpoint pending on
set pagination off
set $started = 0
break sodium_init
commands
silent
set $started = 1
continue
end
break randombytes_buf
break sodium_malloc
break crypto_pwhash
commands 2 3 4
silent
if $started == 0
  echo LIBSODIUM-BEFORE-INIT\n
end
continue
end
run
