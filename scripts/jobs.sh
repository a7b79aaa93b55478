# Sourced by the scripts: the number of build (and test) jobs, from JOBS or else one
# a processor. Exported for cmake --build, so that a sub-build started inside a
# build (the shipped setup program) keeps to it too.
jobs=${JOBS:-$(nproc)}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "JOBS must be a number of jobs above 0, not \"$jobs\"" >&2
  exit 2
fi
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs
