#pragma once

#include <QtGlobal>

// The product and its maker, named once for every window, message and link.
// The maker's hosts lie under the reserved ".example" domain, so that no link can lead
// to a stranger's site.

namespace nachtwache {

inline constexpr char ProductName[] = "Nachtwache";
inline constexpr char ProductDescription[] =
    QT_TRANSLATE_NOOP("ProductInfo", "Per Mausklick chiffrieren und dechiffrieren");
inline constexpr int ProductFirstYear = 2003;

inline constexpr char MakerName[] = "Feldhaus";
inline constexpr char MakerLegalName[] = "Feldhaus Software";
inline constexpr char MakerSlogan[] = QT_TRANSLATE_NOOP("ProductInfo", "Werkzeuge für den Alltag");
// A bare host name: the desktop opens it as a web address.
inline constexpr char MakerWebHost[] = "www.feldhaus.example";
inline constexpr char MakerContactAddress[] = "kontakt@feldhaus.example";
inline constexpr char MakerSupportAddress[] = "support@feldhaus.example";

}  // namespace nachtwache
