#include "theme/data_palette.h"

QColor DataPalette::colour_of(Kind kind)
{
    switch (kind) {
    case Kind::Term:
        // Grey-blue: seen on the dark screen and on a light exported picture alike.
        return QColor(0x7f, 0x8f, 0xa6);
    case Kind::Domain:
        return QColor(0x09, 0x84, 0xe3);
    case Kind::Email:
        return QColor(0x00, 0xa0, 0x7a);
    case Kind::Phone:
        return QColor(0xd6, 0x30, 0x31);
    case Kind::Address:
        return QColor(0x6c, 0x5c, 0xe7);
    case Kind::HighPriority:
        return QColor(0xf3, 0x9c, 0x12);
    }
    return {};
}
