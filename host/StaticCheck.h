#ifndef HOST_STATIC_CHECK_H
#define HOST_STATIC_CHECK_H

// A condition checked while compiling, for the platform's compiler, which
// has no static_assert: the array type's size is -1, and the line fails to
// compile, when the condition is false. `name` (an identifier saying what
// must hold, and so not one to put in parentheses) appears in the
// compiler's message.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define HOST_STATIC_CHECK(condition, name) typedef char name[(condition) ? 1 : -1]

#endif
