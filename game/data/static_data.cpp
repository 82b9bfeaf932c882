/*
 * Picks the text of one language out of a language table row, as a reference that is valid as long
 * as the row.
 */
#include "game/data/static_data.hpp"

namespace wumble {

const std::string& LanguageSData::Text(Lang lang) const {
    switch (lang) {
        case Lang::en:
            return en;
        case Lang::de:
            return de;
        case Lang::es:
            return es;
        case Lang::fr:
            return fr;
        case Lang::id:
            return id;
        case Lang::jp:
            return jp;
        case Lang::kr:
            return kr;
        case Lang::pt:
            return pt;
        case Lang::ru:
            return ru;
        case Lang::th:
            return th;
        case Lang::vi:
            return vi;
    }
    // Reached just for a Lang value outside the enumerators; an empty translation is returned as
    // it is.
    return en;
}

}  // namespace wumble
