import QtQuick
import Quillmar

// A tab page built from a route {typeName, properties, component}; empty while its screen is not
// in the module. Rebuilt when the route names another screen, or when the generation grows (the
// page's records belong to an establishment that is no longer the current one).
Item {
    id: host

    property var route: null
    property SessionController session: null
    property int generation: 0
    property Item page: null
    property string builtKey: ""

    function routeKey() {
        return route ? generation + ":" + route.typeName + JSON.stringify(route.properties) : ""
    }

    function rebuild() {
        const key = routeKey()
        if (key === builtKey)
            return
        builtKey = key
        if (page)
            page.destroy()
        page = null
        if (!route || !route.component)
            return
        const properties = Object.assign({ "session": host.session }, route.properties)
        page = route.component.createObject(host, properties)
        if (page) {
            page.width = Qt.binding(function () { return host.width })
            page.height = Qt.binding(function () { return host.height })
        }
    }

    onRouteChanged: rebuild()
    onGenerationChanged: rebuild()
    Component.onCompleted: rebuild()
}
