import QtQuick

// A text the user reads, which a screen reader reads too: this Qt hands a plain Text to no reader
// unless it carries a role and a name of its own. Used in place of Text wherever words are shown;
// a text that only draws a control's own label, named by the control, stays a Text marked ignored.
// AppText, a Label in one of the theme's text styles, is the usual choice; a ScreenText remains
// where a text must take no font from the control around it.
Text {
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
