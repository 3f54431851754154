#pragma once

#include "quillmar_export.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>

// The eight role colours of the signed-in user's portal. The theme is seeded with `primary`,
// and screens read the others for their headers, cards and highlights. Immutable.
class QUILLMAR_EXPORT PortalPalette {
    Q_GADGET
    QML_VALUE_TYPE(portalPalette)
    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor deep READ deep CONSTANT)
    Q_PROPERTY(QColor soft READ soft CONSTANT)
    Q_PROPERTY(QColor container READ container CONSTANT)
    Q_PROPERTY(QColor onContainer READ onContainer CONSTANT)
    Q_PROPERTY(QColor light READ light CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)

public:
    // The administrator palette, which is also the palette of a theme that carries none.
    PortalPalette();

    static PortalPalette admin();
    // The palette of the first of ADMIN, COMPTABLE, ENSEIGNANT, SURVEILLANT, PARENT, ELEVE that
    // `roles` holds, whatever their order in the list; the administrator palette when none.
    static PortalPalette forRoles(const QStringList &roles);

    // Slot by slot from this palette (t = 0) to `other` (t = 1); this palette when there is none.
    PortalPalette lerp(const std::optional<PortalPalette> &other, double t) const;

    QColor primary() const { return m_slots[0]; }
    QColor deep() const { return m_slots[1]; }
    QColor soft() const { return m_slots[2]; }
    QColor container() const { return m_slots[3]; }
    QColor onContainer() const { return m_slots[4]; }
    QColor light() const { return m_slots[5]; }
    QColor accent() const { return m_slots[6]; }
    QColor surface() const { return m_slots[7]; }

    friend bool operator==(const PortalPalette &, const PortalPalette &) = default;

private:
    using Colors = std::array<QColor, 8>;
    explicit PortalPalette(const Colors &colors) : m_slots(colors) {}
    static PortalPalette fromArgb(const std::array<QRgb, 8> &argb);

    Colors m_slots;
};
