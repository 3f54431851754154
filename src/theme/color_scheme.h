/*
 * Declares the colour scheme as a QML value type. Q_GADGET with one MEMBER property per public
 * colour field lets QML read and write the fields directly. C++ builds a scheme with light() and
 * blends two schemes with lerp, which relies on roles() naming the same fields.
 */
#pragma once

#include "quillmar_export.h"

#include <QtCore/QObject>
#include <QtGui/QColor>
#include <QtQml/qqmlregistration.h>

#include <array>

// The roles of a third-generation material colour scheme, each a colour taken at a fixed tone
// of one of the tonal palettes generated from a seed colour.
class QUILLMAR_EXPORT ColorScheme {
    Q_GADGET
    QML_VALUE_TYPE(colorScheme)
    Q_PROPERTY(QColor primary MEMBER primary)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary)
    Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer)
    Q_PROPERTY(QColor onPrimaryContainer MEMBER onPrimaryContainer)
    Q_PROPERTY(QColor secondary MEMBER secondary)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary)
    Q_PROPERTY(QColor secondaryContainer MEMBER secondaryContainer)
    Q_PROPERTY(QColor onSecondaryContainer MEMBER onSecondaryContainer)
    Q_PROPERTY(QColor tertiary MEMBER tertiary)
    Q_PROPERTY(QColor onTertiary MEMBER onTertiary)
    Q_PROPERTY(QColor tertiaryContainer MEMBER tertiaryContainer)
    Q_PROPERTY(QColor onTertiaryContainer MEMBER onTertiaryContainer)
    Q_PROPERTY(QColor error MEMBER error)
    Q_PROPERTY(QColor onError MEMBER onError)
    Q_PROPERTY(QColor errorContainer MEMBER errorContainer)
    Q_PROPERTY(QColor onErrorContainer MEMBER onErrorContainer)
    Q_PROPERTY(QColor background MEMBER background)
    Q_PROPERTY(QColor onBackground MEMBER onBackground)
    Q_PROPERTY(QColor surface MEMBER surface)
    Q_PROPERTY(QColor onSurface MEMBER onSurface)
    Q_PROPERTY(QColor surfaceVariant MEMBER surfaceVariant)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant)
    Q_PROPERTY(QColor outline MEMBER outline)
    Q_PROPERTY(QColor outlineVariant MEMBER outlineVariant)
    Q_PROPERTY(QColor shadow MEMBER shadow)
    Q_PROPERTY(QColor scrim MEMBER scrim)
    Q_PROPERTY(QColor inverseSurface MEMBER inverseSurface)
    Q_PROPERTY(QColor onInverseSurface MEMBER onInverseSurface)
    Q_PROPERTY(QColor inversePrimary MEMBER inversePrimary)
    Q_PROPERTY(QColor surfaceTint MEMBER surfaceTint)

public:
    // Must equal the number of colour fields; roles() declares its array with this length and
    // lists each field once.
    static constexpr std::size_t kRoleCount = 30;
    using Role = QColor ColorScheme::*;

    // The light scheme of the seed's core palette.
    static ColorScheme light(QRgb seed);

    // Role by role, ARGB channel by channel, from this scheme (t = 0) to `other` (t = 1).
    ColorScheme lerp(const ColorScheme &other, double t) const;

    // Pointers to every colour member, used by lerp. Adding a field means adding a Q_PROPERTY, a
    // pointer in this list and a higher kRoleCount.
    static const std::array<Role, kRoleCount> &roles();

    // Defaulted, so it compares all thirty colours; AppTheme's defaulted equality relies on it for
    // its scheme member.
    friend bool operator==(const ColorScheme &, const ColorScheme &) = default;

    // A default-constructed scheme holds invalid colours in every role until light() or lerp
    // assigns them.
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor tertiary;
    QColor onTertiary;
    QColor tertiaryContainer;
    QColor onTertiaryContainer;
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;
    QColor background;
    QColor onBackground;
    QColor surface;
    QColor onSurface;
    QColor surfaceVariant;
    QColor onSurfaceVariant;
    QColor outline;
    QColor outlineVariant;
    QColor shadow;
    QColor scrim;
    QColor inverseSurface;
    QColor onInverseSurface;
    QColor inversePrimary;
    QColor surfaceTint;
};
