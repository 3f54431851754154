/*
 * Builds an establishment from a server record and resolves its logo address, by default against
 * the API base URL the application was built with.
 */
#include "models/api_establishment.h"

#include "models/record_fields.h"
#include "models/server_address.h"

ApiEstablishment ApiEstablishment::fromJson(const Json &object)
{
    ApiEstablishment establishment;
    establishment.id = record_fields::wholeNumberOr(object, "id", 0);
    establishment.name = record_fields::textOr(object, "name", {});
    establishment.logoUrl = record_fields::text(object, "logo_url");
    // When "logo_url" yields no text, "logo" is tried; with neither, the logo stays empty.
    if (!establishment.logoUrl)
        establishment.logoUrl = record_fields::text(object, "logo");
    return establishment;
}

std::optional<QString> ApiEstablishment::resolvedLogoUrl(const QString &apiBaseUrl) const
{
    // Without a logo there is no address, and the base URL is never consulted.
    if (!logoUrl)
        return std::nullopt;
    return resolvedServerAddress(*logoUrl, apiBaseUrl);
}

std::optional<QString> ApiEstablishment::resolvedLogoUrl() const
{
    return resolvedLogoUrl(QStringLiteral(QUILLMAR_API_BASE_URL));
}
