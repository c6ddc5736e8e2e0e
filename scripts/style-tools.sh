# Sourced by format.sh and check-style.sh: the pinned tools and the files they cover.
# The layout a clang-format writes changes between releases, so the version is fixed.
CLANG_FORMAT=clang-format-14
CLANG_TIDY=clang-tidy-14
for tool in "$CLANG_FORMAT" "$CLANG_TIDY"; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/setup.sh as root" >&2; exit 1; }
done

# Every .cpp and .h under the source folders, committed or not (ignored files aside), NUL-separated.
sources() {
  git ls-files -z --cached --others --exclude-standard -- engine game app bench tests |
    while IFS= read -r -d '' f; do
      case "$f" in *.cpp | *.h) [ -f "$f" ] && printf '%s\0' "$f" ;; esac
    done
}
