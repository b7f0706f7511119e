#pragma once
// Texts that name the product and its maker. The two web addresses come from the build
// (TARVELO_WEB_SITE, TARVELO_SUPPORT_SITE) and can be overridden in the settings file (keys
// MakerWebSite and DonationWebSite, read only); an empty one leaves its links out.
#include <QString>

#ifndef TARVELO_WEB_SITE
#define TARVELO_WEB_SITE ""
#endif
#ifndef TARVELO_SUPPORT_SITE
#define TARVELO_SUPPORT_SITE ""
#endif

namespace tarvelo {

inline const QString ProductCaption = QStringLiteral("Tarvelo v2.01");
inline const QString MakerLine = QStringLiteral("by the Tarvelo developers");
inline const QString DefaultMakerWebSite = QString::fromUtf8(TARVELO_WEB_SITE);
inline const QString DefaultDonationWebSite = QString::fromUtf8(TARVELO_SUPPORT_SITE);

}  // namespace tarvelo
