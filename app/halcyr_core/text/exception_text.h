#pragma once

#include <QString>

#include <exception>

// The message of a caught failure, for the console: what() of a standard exception, "erreur
// inconnue" for anything else thrown.
QString exception_text(const std::exception_ptr &failure);
