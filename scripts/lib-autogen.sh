# Sourced by scripts/test and scripts/run. Qt's moc step of CMake does not notice a header that a
# file glob newly picked up in an existing build folder; when the set of source files changed since
# the last build there, its generated moc files are made again.
refresh_autogen() {
  local build_dir=$1
  local stamp="$build_dir/.source-list"
  local now
  now=$(find src tests tools -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort | md5sum)
  if [ -d "$build_dir" ] && [ "$(cat "$stamp" 2>/dev/null)" != "$now" ]; then
    find "$build_dir" -maxdepth 3 -type d -name '*_autogen' -prune -exec rm -rf {} +
  fi
  mkdir -p "$build_dir"
  echo "$now" >"$stamp"
}
