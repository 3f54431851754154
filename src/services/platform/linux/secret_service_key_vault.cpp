/*
 * Keeps one storage folder's key as a base64 password item in the user's Secret Service. The item
 * is found by three string attributes: company, product and the folder's absolute path. Load,
 * store and remove all build the same attribute table and make one blocking libsecret call. Any
 * error that call reports becomes a KeyVaultError. Every temporary copy of the key, plain or
 * base64, is zeroed once it is no longer needed.
 */
#include "services/platform/linux/secret_service_key_vault.h"

#include "services/app_identity.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

// GLib's D-Bus headers use "signals" as a member name, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <memory>
#include <string>

namespace {

const SecretSchema *keySchema()
{
    // Created once on first use and kept for the life of the process. Its three string attributes
    // are the ones attributesFor fills in.
    static SecretSchema *const schema =
        secret_schema_new("com.quillmarlabs.ProtectedStorageKey", SECRET_SCHEMA_NONE, "company",
                          SECRET_SCHEMA_ATTRIBUTE_STRING, "product", SECRET_SCHEMA_ATTRIBUTE_STRING, "folder",
                          SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr);
    return schema;
}

struct HashTableDeleter {
    void operator()(GHashTable *table) const { g_hash_table_unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, HashTableDeleter>;

Attributes attributesFor(const std::string &folder)
{
    // Keys are string literals, so they get no destroy function. Each value is a g_strdup copy
    // that g_free releases when the table's last reference goes.
    Attributes attributes(g_hash_table_new_full(g_str_hash, g_str_equal, nullptr, g_free));
    g_hash_table_insert(attributes.get(), const_cast<char *>("company"), g_strdup(app_identity::kCompanyName));
    g_hash_table_insert(attributes.get(), const_cast<char *>("product"), g_strdup(app_identity::kProductName));
    g_hash_table_insert(attributes.get(), const_cast<char *>("folder"), g_strdup(folder.c_str()));
    return attributes;
}

// Frees the GError before throwing, so a caller passes its error on and never frees it itself. A
// null error gets a stock reason.
[[noreturn]] void failWith(const char *what, GError *error)
{
    std::string message =
        std::string(what) + ": " + (error && error->message ? error->message : "the Secret Service gave no reason");
    if (error)
        g_error_free(error);
    throw KeyVaultError(message);
}

void wipe(QByteArray &bytes)
{
    // Zeroes the bytes before clearing, so the key text does not stay in the freed buffer.
    bytes.fill('\0');
    bytes.clear();
}

} // namespace

// Made absolute and cleaned, so a relative path and its absolute form find the same Secret Service
// item.
SecretServiceKeyVault::SecretServiceKeyVault(const QString &folder)
    : m_folder(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()))
{
}

std::optional<KeyBytes> SecretServiceKeyVault::loadKey()
{
    const Attributes attributes = attributesFor(m_folder.toStdString());
    GError *error = nullptr;
    gchar *encoded = secret_password_lookupv_sync(keySchema(), attributes.get(), nullptr, &error);
    if (error)
        failWith("The Secret Service could not be asked for the storage key", error);
    // No error and no item means this folder has no stored key yet.
    if (!encoded)
        return std::nullopt;

    QByteArray text(encoded);
    secret_password_free(encoded);
    // Any character outside base64 makes decoding fail, instead of yielding a shortened key.
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    wipe(text);
    if (!decoded)
        throw KeyVaultError("The storage key in the Secret Service is not valid base64.");
    KeyBytes key(decoded.decoded.begin(), decoded.decoded.end());
    wipe(decoded.decoded);
    return key;
}

void SecretServiceKeyVault::storeKey(const KeyBytes &key)
{
    const Attributes attributes = attributesFor(m_folder.toStdString());
    QByteArray raw(reinterpret_cast<const char *>(key.data()), static_cast<qsizetype>(key.size()));
    QByteArray encoded = raw.toBase64();
    wipe(raw);
    const QByteArray label = QStringLiteral("%1 : clé du stockage protégé (%2)")
                                 .arg(QString::fromUtf8(app_identity::kProductName), m_folder)
                                 .toUtf8();
    GError *error = nullptr;
    const gboolean stored = secret_password_storev_sync(keySchema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                                        label.constData(), encoded.constData(), nullptr, &error);
    // Wiped before the error check, so the encoded key is gone even when failWith throws.
    wipe(encoded);
    if (error || !stored)
        failWith("The Secret Service could not store the storage key", error);
}

void SecretServiceKeyVault::removeKey()
{
    const Attributes attributes = attributesFor(m_folder.toStdString());
    GError *error = nullptr;
    // Only a reported error throws. The boolean result is not read, so a folder with no item
    // passes.
    secret_password_clearv_sync(keySchema(), attributes.get(), nullptr, &error);
    if (error)
        failWith("The Secret Service could not delete the storage key", error);
}
