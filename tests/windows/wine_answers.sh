# Wine's helpers' answers, checked, so that an error text of Wine's never becomes a path (sourced by the
# Wine tests). Each is used in an assignment of its own under set -e: a helper's failure is said on
# standard error and the substitution fails, which stops the test.

helper_failed() {
    echo "$*" >&2
    exit 1
}

# The Windows path of a file here: a drive letter's path, or the test stops.
windows_path() {
    local path
    path=$(winepath -w "$1" 2>/dev/null) || helper_failed "winepath failed for $1"
    [[ $path =~ ^[A-Za-z]:\\ ]] || helper_failed "winepath gave no Windows path for $1: $path"
    printf '%s' "$path"
}

# The folder a Windows variable (APPDATA, ...) names, as a path here.
folder_of() {
    local value path
    value=$(wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r') || helper_failed "cmd did not say %$1%"
    [[ $value =~ ^[A-Za-z]:\\ ]] || helper_failed "%$1% is no Windows path: $value"
    path=$(winepath -u "$value" 2>/dev/null) || helper_failed "winepath failed for $value"
    [[ $path == /* && -d $path ]] || helper_failed "%$1% is no folder here: $path"
    printf '%s' "$path"
}
