/*
 * Holds eight colours per role, chosen from a fixed table by the signed-in user's roles, and
 * blends two palettes slot by slot for theme changes. The table's first row is the administrator
 * palette, which is also the fallback and the default-constructed value.
 */
#include "theme/portal_palette.h"

#include "theme/color_lerp.h"

namespace {

// One table row: the role string matched against the user's roles, and its eight packed colours in
// slot order.
struct RolePalette {
    const char *role;
    std::array<QRgb, 8> argb;
};

// primary, deep, soft, container, onContainer, light, accent, surface; tested in this order.
constexpr std::array<RolePalette, 6> kRolePalettes{{
    {"ROLE_ADMIN", {0xFF3157D5, 0xFF203FA9, 0xFFEEF6F7, 0xFFE0E7FF, 0xFF203FA9, 0xFFDCE4FF, 0xFFF3B544, 0xFFFFFFFF}},
    {"ROLE_COMPTABLE",
     {0xFFB8872B, 0xFF3B2A0C, 0xFFFFF7E6, 0xFFFFF3D6, 0xFF7A520F, 0xFFFDE68A, 0xFFFACC15, 0xFFFFFBEB}},
    {"ROLE_ENSEIGNANT",
     {0xFFEA580C, 0xFF3D1F0F, 0xFFFFF1E6, 0xFFFFEDD5, 0xFFC2410C, 0xFFFED7AA, 0xFFFDBA74, 0xFFFFF7ED}},
    {"ROLE_SURVEILLANT",
     {0xFF475569, 0xFF1E293B, 0xFFF2F7FF, 0xFFE2E8F0, 0xFF334155, 0xFFCBD5E1, 0xFF94A3B8, 0xFFF8FAFC}},
    {"ROLE_PARENT", {0xFF16A34A, 0xFF0F2F22, 0xFFE9F8F1, 0xFFDCFCE7, 0xFF166534, 0xFFB8E4C8, 0xFF86EFAC, 0xFFF0FDF4}},
    {"ROLE_ELEVE", {0xFF2563EB, 0xFF10294F, 0xFFEAF2FF, 0xFFDBEAFE, 0xFF1D4ED8, 0xFFBFDBFE, 0xFF93C5FD, 0xFFEFF6FF}},
}};

} // namespace

PortalPalette::PortalPalette() : PortalPalette(admin()) {}

PortalPalette PortalPalette::fromArgb(const std::array<QRgb, 8> &argb)
{
    Colors colors;
    for (std::size_t i = 0; i < colors.size(); ++i)
        colors[i] = QColor::fromRgba(argb[i]);
    return PortalPalette(colors);
}

PortalPalette PortalPalette::admin()
{
    // Built once and copied out on each call.
    static const PortalPalette palette = fromArgb(kRolePalettes.front().argb);
    return palette;
}

PortalPalette PortalPalette::forRoles(const QStringList &roles)
{
    // The loop follows the table, not the list, so {"ROLE_ELEVE", "ROLE_ADMIN"} yields the
    // administrator palette; the match is exact and case-sensitive.
    for (const RolePalette &entry : kRolePalettes) {
        if (roles.contains(QLatin1String(entry.role)))
            return fromArgb(entry.argb);
    }
    return admin();
}

PortalPalette PortalPalette::lerp(const std::optional<PortalPalette> &other, double t) const
{
    // An empty optional leaves the palette unchanged, whatever t is.
    if (!other)
        return *this;
    Colors colors;
    for (std::size_t i = 0; i < colors.size(); ++i)
        colors[i] = quillmar::lerpColor(m_slots[i], other->m_slots[i], t);
    return PortalPalette(colors);
}
