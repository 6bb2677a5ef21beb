#!/bin/sh
# OpenPGP keys for the tests, made in a folder the caller gives (never the real ~/.gnupg):
#
#   openpgp_keys.sh make DIR
#       DIR/publisher  a GnuPG home with the secret keys of
#                        signer    "Quintarrow Test Signer <signer@example.org>"
#                        other     "Other Publisher <other@example.org>"
#                        stranger  "Stranger <stranger@example.org>"
#                        expired   "Expired Signer <expired@example.org>" (made two days ago,
#                                  valid for one: signatures made with it are dated then)
#                        revoked   "Revoked Signer <revoked@example.org>"
#                        outsider  "Outsider <outsider@example.org>"
#                        person    the person's own key (below), which they sign with too
#       DIR/person     the person's GnuPG home: a key of their own (ultimately trusted) that
#                      lsigns signer (validity full); it holds signer, other (uncertified),
#                      expired and revoked (with its revocation), not stranger nor outsider; and a gpg.conf
#                      that would fetch keys (auto-key-retrieve, auto-key-import, a key server,
#                      WKD), which a check must not follow
#       DIR/keys.env   shell assignments: PUBLISHER_HOME, PERSON_HOME, and for each key above
#                      <KEY>_FPR (upper case: SIGNER_FPR ...), PERSON_FPR
#
#   openpgp_keys.sh sign DIR KEY MODE FILE [OUTPUT]
#       signs FILE with KEY (signer, other, stranger, expired, revoked, outsider, person) in one of the ways:
#         sig    detached, binary       (OUTPUT defaults to FILE.sig)
#         gpg    detached, binary       (FILE.gpg)
#         asc    detached, armoured     (FILE.asc)
#         clear  clear-signed text      (FILE.asc)
#
# Keys are ed25519 with no passphrase. Every agent started here is ended before the script ends.
set -eu

die() { echo "openpgp_keys.sh: $*" >&2; exit 2; }

# Runs gpg in one of the homes, in batch, with no tty.
run_gpg() {
    home=$1
    shift
    GNUPGHOME=$home gpg --batch --no-tty --quiet "$@"
}

# Ends the agent (and anything else of GnuPG's) that a home's commands started.
end_agents() {
    for home in "$@"; do
        [ -d "$home" ] && GNUPGHOME=$home gpgconf --kill all >/dev/null 2>&1 || true
    done
}

# The primary key's fingerprint of the key with that address.
fingerprint() {
    run_gpg "$1" --with-colons --fingerprint "<$2>" | awk -F: '$1 == "fpr" { print $10; exit }'
}

make_keys() {
    dir=$1
    publisher=$dir/publisher
    person=$dir/person
    mkdir -p "$publisher" "$person"
    chmod 700 "$publisher" "$person"
    trap 'end_agents "$publisher" "$person"' EXIT

    run_gpg "$publisher" --passphrase '' --quick-gen-key 'Quintarrow Test Signer <signer@example.org>' ed25519 sign never
    run_gpg "$publisher" --passphrase '' --quick-gen-key 'Other Publisher <other@example.org>' ed25519 sign never
    run_gpg "$publisher" --passphrase '' --quick-gen-key 'Stranger <stranger@example.org>' ed25519 sign never
    run_gpg "$publisher" --passphrase '' --quick-gen-key 'Revoked Signer <revoked@example.org>' ed25519 sign never
    run_gpg "$publisher" --passphrase '' --quick-gen-key 'Outsider <outsider@example.org>' ed25519 sign never
    # Made two days ago for one day: expired now, and signatures with it are dated while it held.
    made=$(($(date +%s) - 2 * 86400))
    run_gpg "$publisher" --faked-system-time "$made" --passphrase '' \
        --quick-gen-key 'Expired Signer <expired@example.org>' ed25519 sign 1d

    signer=$(fingerprint "$publisher" signer@example.org)
    other=$(fingerprint "$publisher" other@example.org)
    stranger=$(fingerprint "$publisher" stranger@example.org)
    expired=$(fingerprint "$publisher" expired@example.org)
    revoked=$(fingerprint "$publisher" revoked@example.org)
    outsider=$(fingerprint "$publisher" outsider@example.org)

    # The person's own key (its secret key in the publisher's home too, so that the person's home
    # is never written to sign with it), then the publishers' public keys they have.
    run_gpg "$person" --passphrase '' --quick-gen-key 'Quintarrow Test Person <person@example.org>' ed25519 sign never
    own=$(fingerprint "$person" person@example.org)
    run_gpg "$person" --pinentry-mode loopback --passphrase '' --export-secret-keys "$own" | run_gpg "$publisher" --import
    run_gpg "$publisher" --export "$signer" "$other" "$revoked" | run_gpg "$person" --import
    run_gpg "$publisher" --faked-system-time "$made" --export "$expired" | run_gpg "$person" --faked-system-time "$made" --import
    # The revocation GnuPG wrote beside the key when it made it, with its guard taken off.
    sed 's/^:-----BEGIN/-----BEGIN/' "$publisher/openpgp-revocs.d/$revoked.rev" | run_gpg "$person" --import
    run_gpg "$person" --quick-lsign-key "$signer" 'Quintarrow Test Signer <signer@example.org>' >/dev/null
    run_gpg "$person" --check-trustdb 2>/dev/null || true
    printf '%s\n' auto-key-retrieve auto-key-import 'keyserver hkps://keys.openpgp.org' \
        'auto-key-locate wkd,keyserver' >"$person/gpg.conf"

    cat >"$dir/keys.env" <<EOF
PUBLISHER_HOME='$publisher'
PERSON_HOME='$person'
SIGNER_FPR=$signer
OTHER_FPR=$other
STRANGER_FPR=$stranger
EXPIRED_FPR=$expired
REVOKED_FPR=$revoked
OUTSIDER_FPR=$outsider
PERSON_FPR=$own
EXPIRED_MADE=$made
EOF
    end_agents "$publisher" "$person"
    trap - EXIT
}

sign_file() {
    dir=$1 key=$2 mode=$3 file=$4
    [ -f "$dir/keys.env" ] || die "no keys in $dir (run: openpgp_keys.sh make $dir)"
    . "$dir/keys.env"
    case $key in
        signer) fpr=$SIGNER_FPR ;;
        other) fpr=$OTHER_FPR ;;
        stranger) fpr=$STRANGER_FPR ;;
        expired) fpr=$EXPIRED_FPR ;;
        revoked) fpr=$REVOKED_FPR ;;
        outsider) fpr=$OUTSIDER_FPR ;;
        person) fpr=$PERSON_FPR ;;
        *) die "unknown key: $key" ;;
    esac
    # The expired key signs at a time it was still valid.
    when=
    [ "$key" = expired ] && when="--faked-system-time $((EXPIRED_MADE + 3600))"
    case $mode in
        sig) output=${5:-$file.sig} how=--detach-sign ;;
        gpg) output=${5:-$file.gpg} how=--detach-sign ;;
        asc) output=${5:-$file.asc} how="--detach-sign --armor" ;;
        clear) output=${5:-$file.asc} how=--clear-sign ;;
        *) die "unknown way of signing: $mode (sig, gpg, asc, clear)" ;;
    esac
    trap 'end_agents "$PUBLISHER_HOME"' EXIT
    # shellcheck disable=SC2086 # the options are words
    run_gpg "$PUBLISHER_HOME" $when --yes --local-user "$fpr!" $how --output "$output" "$file"
    end_agents "$PUBLISHER_HOME"
    trap - EXIT
}

case ${1:-} in
    make)
        [ $# -eq 2 ] || die "usage: openpgp_keys.sh make DIR"
        make_keys "$2"
        ;;
    sign)
        [ $# -ge 5 ] && [ $# -le 6 ] || die "usage: openpgp_keys.sh sign DIR KEY MODE FILE [OUTPUT]"
        shift
        sign_file "$@"
        ;;
    *) die "usage: openpgp_keys.sh make DIR | sign DIR KEY MODE FILE [OUTPUT]" ;;
esac
