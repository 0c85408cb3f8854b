# The sanitizer runtimes' settings for a run whose reports go to files in a folder: sourced by
# scripts/sanitize.sh and scripts/soak.sh with $reports and $suppressions set.
#
# Reports go to files (one per process), so none is lost in a test's captured output or in a
# process whose exit status nobody reads. Undefined behaviour stops the process like a memory error.
common="log_path=$reports/report:print_stacktrace=1"
export ASAN_OPTIONS="$common:detect_leaks=1:strict_init_order=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="$common:halt_on_error=1:suppressions=$suppressions/ubsan.supp"
export TSAN_OPTIONS="$common:halt_on_error=1:suppressions=$suppressions/tsan.supp"
