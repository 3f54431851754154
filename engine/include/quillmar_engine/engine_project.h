#pragma once

// What a host asks the engine to run, built from the name of the folder beside the program that
// holds the module, the ICU data and the assets. Header-only: it never crosses the engine's
// library boundary, only the plain properties it yields do.

#include "embedder.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quillmar {

class EngineProject {
public:
    using Path = std::basic_string<QmPathChar>;

    explicit EngineProject(const Path &folder)
        : m_assetsPath(folder + kSeparator + literal("app_assets"))
        , m_icuDataPath(folder + kSeparator + literal("icudtl.dat"))
        , m_modulePath(folder + kSeparator + literal("app.so"))
    {
    }

    const Path &assetsPath() const { return m_assetsPath; }
    const Path &icuDataPath() const { return m_icuDataPath; }
    const Path &modulePath() const { return m_modulePath; }
    const std::string &entrypoint() const { return m_entrypoint; }
    const std::vector<std::string> &entrypointArguments() const { return m_arguments; }
    const std::array<std::int32_t, 3> &options() const { return m_options; }

    void setEntrypointArguments(std::vector<std::string> arguments) { m_arguments = std::move(arguments); }

    // Creates the engine. The argument pointers live in the project and only need to outlast the
    // call: the engine copies what it keeps.
    QmEngineRef createEngine() const
    {
        std::vector<const char *> argv;
        argv.reserve(m_arguments.size());
        for (const std::string &argument : m_arguments)
            argv.push_back(argument.c_str());
        QmEngineProperties properties{};
        properties.struct_size = sizeof properties;
        properties.assets_path = m_assetsPath.c_str();
        properties.icu_data_path = m_icuDataPath.c_str();
        properties.module_path = m_modulePath.c_str();
        properties.entrypoint = m_entrypoint.c_str();
        properties.entrypoint_argc = static_cast<int>(argv.size());
        properties.entrypoint_argv = argv.data();
        for (std::size_t i = 0; i < m_options.size(); ++i)
            properties.options[i] = m_options[i];
        return QmEngineCreate(&properties);
    }

private:
#ifdef _WIN32
    static constexpr QmPathChar kSeparator = L'\\';
#else
    static constexpr QmPathChar kSeparator = '/';
#endif

    static Path literal(const char *ascii)
    {
        return Path(ascii, ascii + std::char_traits<char>::length(ascii));
    }

    Path m_assetsPath;
    Path m_icuDataPath;
    Path m_modulePath;
    std::string m_entrypoint;
    std::vector<std::string> m_arguments;
    std::array<std::int32_t, 3> m_options{0, 0, 0};
};

} // namespace quillmar
