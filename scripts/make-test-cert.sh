#!/usr/bin/env bash
# Makes a throw-away certificate authority and a server certificate signed by
# it, for the sandbox's TLS and for tests (openssl, Debian).
#   scripts/make-test-cert.sh DIR [NAME...]
# Writes into DIR: ca.pem (the CA to trust), ca-key.pem, server-cert.pem and
# server-key.pem (RSA, unencrypted). The server certificate names every NAME
# (an address or a host name; default 127.0.0.1 and localhost) and is valid
# for 30 days. Each run makes a new CA, so two runs give two CAs that do not
# trust each other.
set -euo pipefail

[ $# -ge 1 ] || {
    echo "usage: $0 DIR [NAME...]" >&2
    exit 2
}
dir="$1"
shift
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(127.0.0.1 localhost)
command -v openssl >/dev/null || {
    echo "make-test-cert: openssl is missing (run scripts/setup-deps.sh)" >&2
    exit 1
}

mkdir -p "$dir"
umask 077
san=""
for n in "${names[@]}"; do
    if [[ "$n" =~ ^[0-9.]+$ || "$n" == *:* ]]; then
        san+="${san:+,}IP:$n"
    else
        san+="${san:+,}DNS:$n"
    fi
done

openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=Quorvel test CA $RANDOM$RANDOM" \
    -keyout "$dir/ca-key.pem" -out "$dir/ca.pem" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    >/dev/null 2>&1
openssl req -newkey rsa:2048 -nodes -subj "/CN=${names[0]}" \
    -keyout "$dir/server-key.pem" -out "$dir/server.csr" >/dev/null 2>&1
printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n' \
    "$san" >"$dir/server.ext"
openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca-key.pem" -CAcreateserial \
    -days 30 -extfile "$dir/server.ext" -out "$dir/server-cert.pem" >/dev/null 2>&1
rm -f "$dir/server.csr" "$dir/server.ext" "$dir/ca.srl"
# The server key in the traditional RSA form, which every server here reads.
openssl rsa -in "$dir/server-key.pem" -out "$dir/server-key.pem" -traditional >/dev/null 2>&1
chmod 644 "$dir/ca.pem" "$dir/server-cert.pem"
