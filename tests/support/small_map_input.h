#pragma once

#include "graph/map_input.h"

// A small propagation map: three domains, one of them without values, one new phone and
// one new e-mail.
inline MapInput small_map_input()
{
    MapInput input;
    input.query = QStringLiteral("Camille Martin");
    input.domains = {
        {QStringLiteral("annuaire.example"),
         {QStringLiteral("c.martin@annuaire.example")},
         {QStringLiteral("06 12 34 56 78")},
         {QStringLiteral("12 rue des Lilas 75011 Paris")}},
        {QStringLiteral("blog.example"), {}, {}, {}},
        {QStringLiteral("forum.example"), {QStringLiteral("camille@forum.example")}, {}, {}},
    };
    input.new_phones = {QStringLiteral("06 12 34 56 78")};
    input.new_emails = {QStringLiteral("camille@forum.example")};
    return input;
}
