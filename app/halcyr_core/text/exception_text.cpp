/*
 * Rethrows the captured failure so that the catch clauses can sort it by type; the pointer must
 * not be null.
 */
#include "text/exception_text.h"

QString exception_text(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("erreur inconnue");
    }
}
