#pragma once
// Texts that name the product and its maker. The two web addresses can be overridden in the
// settings file (keys MakerWebSite and DonationWebSite, read only).
#include <QString>

namespace tarvelo {

inline const QString ProductCaption = QStringLiteral("Tarvelo v2.01");
inline const QString MakerLine = QStringLiteral("by the Tarvelo developers");
inline const QString DefaultMakerWebSite = QStringLiteral("https://tarvelo.example/");
inline const QString DefaultDonationWebSite = QStringLiteral("https://tarvelo.example/donate");

}  // namespace tarvelo
