# Sourced by the scripts that run the real display through the end-to-end binary (soak, memory
# benchmark): sets `tests` to that binary, checks the programs it starts are built and starts the
# local broker when none answers. Expects `build_dir` and the repository as the working folder.
tests="$build_dir/tests/e2e/guest_screen_e2e_tests"
for program in "$build_dir/guest-screen" "$build_dir/guest-screen-fake-backend" "$tests"; do
  if [ ! -x "$program" ]; then
    echo "No $program: build first (scripts/build.sh)" >&2
    exit 1
  fi
done
if ! (exec 3<>/dev/tcp/127.0.0.1/5672) 2>/dev/null; then
  bash scripts/rabbitmq.sh start
fi
