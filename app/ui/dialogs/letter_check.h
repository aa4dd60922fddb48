#pragma once

#include <functional>

// What a tab asks before it writes a letter signed with the user's identity: the check runs
// `write` at once, later (once a question is answered) or never.
using LetterCheck = std::function<void(std::function<void()> write)>;
