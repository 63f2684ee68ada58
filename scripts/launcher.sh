# Sourced by the build scripts: sets launcher_args to the CMake arguments
# that put ccache in front of the compilers when it is installed, and to
# arguments that take it away when SEMQUILL_CCACHE=off or it is missing.
if [ "${SEMQUILL_CCACHE:-auto}" != off ] && command -v ccache >/dev/null 2>&1; then
  launcher_args=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
else
  launcher_args=(-DCMAKE_CXX_COMPILER_LAUNCHER= -DCMAKE_C_COMPILER_LAUNCHER=)
fi
