/*
 * Builds a one-row panel of button, picture, text and check box, and hands back plain pointers to
 * its widgets. The panel belongs to the given parent and the other widgets to the panel, so Qt's
 * parent chain deletes them and the struct owns nothing. The button has no logic of its own: its
 * clicks trigger the action passed in, and changes of the action's enabled state come back to it.
 */
#include "WarningPanel.h"

#include "Pictures.h"
#include "TextContrast.h"

#include <QHBoxLayout>

namespace tarvelo {

namespace {

const QString WarningText = QStringLiteral(
    "Tarvelo requires \"Administrator\" rights to enable high speed scanning of NTFS hard drives "
    "and to access all system files and folders. Click on the \"Restart as Administrator\" "
    "button to enable Administrator rights.");

}  // namespace

TWarningPanel BuildWarningPanel(QWidget* parent, QAction* actRestartAsAdmin) {
  TWarningPanel p{};
  p.panWarning = new QWidget(parent);
  p.panWarning->setObjectName(QStringLiteral("panWarning"));
  // A child widget does not paint its palette's Window colour by itself; without this the colour
  // set below would not show.
  p.panWarning->setAutoFillBackground(true);
  // White, or the base of a dark palette.
  QPalette white = p.panWarning->palette();
  if (!IsDarkPalette(white)) white.setColor(QPalette::Window, Qt::white);
  else white.setColor(QPalette::Window, white.color(QPalette::Base));
  p.panWarning->setPalette(white);
  // 32 pixels high, or as high as the text needs where the window is narrow.
  p.panWarning->setMinimumHeight(32);
  // Fixed vertically, so that spare height in the window goes to its neighbours and not to this
  // row.
  p.panWarning->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

  p.btnRestart = new QPushButton(actRestartAsAdmin->text(), p.panWarning);
  p.btnRestart->setObjectName(QStringLiteral("btnRestart"));
  p.btnRestart->setFixedSize(139, 26);
  QObject::connect(p.btnRestart, &QPushButton::clicked, actRestartAsAdmin, &QAction::trigger);
  QObject::connect(actRestartAsAdmin, &QAction::enabledChanged, p.btnRestart, &QWidget::setEnabled);

  p.imWarning = new QLabel(p.panWarning);
  p.imWarning->setObjectName(QStringLiteral("imWarning"));
  p.imWarning->setFixedSize(32, 32);
  p.imWarning->setPixmap(Picture(QStringLiteral("warning"), 32));

  p.lblWarning = new QLabel(WarningText, p.panWarning);
  p.lblWarning->setObjectName(QStringLiteral("lblWarning"));
  // Wrapping makes the label's height depend on its width, which is what lets a narrow window make
  // the row taller.
  p.lblWarning->setWordWrap(true);
  p.lblWarning->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  p.lblWarning->setStyleSheet(QStringLiteral("color: red"));

  p.cbDontShowWarning = new QCheckBox(QStringLiteral("Don't show this again"), p.panWarning);
  p.cbDontShowWarning->setObjectName(QStringLiteral("cbDontShowWarning"));
  p.cbDontShowWarning->setMinimumWidth(125);

  // Button at x 6, picture at 151, text from 189 taking the free width, check box 11 pixels
  // from the right edge.
  auto* row = new QHBoxLayout(p.panWarning);
  // The positions add up from the fixed sizes: 6 + 139 + 6 = 151 for the picture, 151 + 32 + 6 =
  // 189 for the text. Changing the button's or the picture's width moves everything after it.
  row->setContentsMargins(6, 0, 11, 0);
  row->setSpacing(0);
  row->addWidget(p.btnRestart);
  row->addSpacing(6);
  row->addWidget(p.imWarning);
  row->addSpacing(6);
  row->addWidget(p.lblWarning, 1);
  row->addSpacing(15);
  row->addWidget(p.cbDontShowWarning);
  return p;
}

}  // namespace tarvelo
