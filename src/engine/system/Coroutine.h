#pragma once

// The coroutine types under one name, tw::co, whichever standard library builds the game:
// libstdc++ and newer libc++ have <coroutine>; the libc++ 13 of the browser's toolchain has
// only the Coroutines TS's <experimental/coroutine> (same types, older namespace).

#if __has_include(<coroutine>)
#include <coroutine>
namespace tw::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
} // namespace tw::co
#else
#include <experimental/coroutine> // its build passes -Wno-deprecated-experimental-coroutine
namespace tw::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace tw::co
#endif
