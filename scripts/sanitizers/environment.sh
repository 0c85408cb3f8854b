# What every sanitized run shares; sourced by scripts/sanitize.sh and scripts/soak.sh with $build
# set, and $reports_name naming the report folder inside it.
#
# Reports go to files (one per process), so none is lost in a test's captured output or in a
# process whose exit status nobody reads. Undefined behaviour stops the process like a memory error.
here=$(pwd)
suppressions="$here/scripts/sanitizers"
reports="$here/$build/$reports_name"
mkdir -p "$build"
rm -rf "$reports"
mkdir -p "$reports"

common="log_path=$reports/report:print_stacktrace=1"
export ASAN_OPTIONS="$common:detect_leaks=1:strict_init_order=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="$common:halt_on_error=1:suppressions=$suppressions/ubsan.supp"
export TSAN_OPTIONS="$common:halt_on_error=1:suppressions=$suppressions/tsan.supp"

# Prints every report the run wrote; fails when there was any.
print_sanitizer_reports() {
    if compgen -G "$reports/report*" > /dev/null; then
        echo "Sanitizer reports:" >&2
        for report in "$reports"/report*; do
            echo "==== $report" >&2
            cat "$report" >&2
        done
        return 1
    fi
}
