/*
 * Decides whether a set of role codes may add records to a module by looking the key up in a fixed
 * table of modules and the roles allowed for each.
 */
#include "screens/module_create/module_creation.h"

#include <array>

namespace {

struct Rule {
    const char *key;
    std::array<const char *, 3> roles; // unused places are null
};

const std::array<Rule, 5> &rules()
{
    static const std::array<Rule, 5> table{{
        {"notes", {"ROLE_ADMIN", "ROLE_ENSEIGNANT", nullptr}},
        {"attendance", {"ROLE_ADMIN", "ROLE_SURVEILLANT", "ROLE_ENSEIGNANT"}},
        {"sanctions", {"ROLE_ADMIN", "ROLE_SURVEILLANT", nullptr}},
        {"payments", {"ROLE_ADMIN", "ROLE_COMPTABLE", nullptr}},
        {"cash", {"ROLE_ADMIN", "ROLE_COMPTABLE", nullptr}},
    }};
    return table;
}

} // namespace

// The first row whose key matches decides, returning true as soon as one non-null role is held.
// "attendance" with ["ROLE_SURVEILLANT"] passes while "cash" with it fails; unknown keys and empty
// role lists give false.
bool canCreateModule(const QString &moduleKey, const QStringList &roles)
{
    for (const Rule &rule : rules()) {
        if (moduleKey != QLatin1String(rule.key))
            continue;
        for (const char *role : rule.roles) {
            if (role && roles.contains(QLatin1String(role)))
                return true;
        }
        return false;
    }
    return false;
}
