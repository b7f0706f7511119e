#pragma once
// Painting that both views share: the row background and grid line, the cell's text
// rectangle and text, the attribute letters, the coloured share bar, the colours of hidden,
// compressed and deleted items, and a file's type icon.
#include "FileEntry.h"

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QRect>
#include <QStyleOptionViewItem>

namespace tarvelo {

class TFileAssociationDetails;

inline constexpr int CellTextMargin = 4;  // the tree's text margin, left and right
inline constexpr int PictureIndent = 20;  // a picture shifts the text of its cell this far
inline constexpr QRgb DeletedTextColour = 0xFFFF0000;
// Items a scan left out on purpose (excluded, another file system): all their cells.
inline constexpr QRgb ExcludedTextColour = 0xFF8C8C8C;
inline constexpr QRgb ShareBarOutline = 0xFFE0E0E0;

// The background and selection of a cell, as the view's style paints them, without content.
void DrawItemBackground(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index);
// The vertical grid line at the cell's right edge.
void DrawGridLine(QPainter* painter, const QStyleOptionViewItem& option);

// The content rectangle narrowed by the text margin on both sides, with its right and bottom
// edges moved in by one pixel.
QRect CellTextRect(const QRect& content);
// One line, vertically centred, clipped at rect without an ellipsis.
void DrawCellText(QPainter* painter, const QRect& rect, const QString& text, Qt::Alignment horizontal);

// The letters of the set bits in the order R (1), H (2), S (4), A (32), D (64), C (2048), and
// after them L (1024) for a reparse point: a symbolic link or a junction.
QString AttributeLetters(uint32_t attributes);

// The share of entry in percent of its parent: of the larger of the parent's shown total and
// foundBelow, the sum of what the scan found below the parent. They differ where a drive's root
// shows the volume's used space, which sparse files and hard links counted per name leave below
// that sum; so no share exceeds 100 %. 0 when entry is deleted or both are 0.
double ShareOf(const TFileEntry& entry, uint64_t parentTotal, uint64_t foundBelow);
// The bar fill of a tree level: six shades of blue that repeat; on a dark base they are shaded
// half way towards it, so that the palette's light text over them stays readable.
QColor ShareBarColour(int level, const QColor& base = Qt::white);
// The bar in the cell rectangle: indented by a twelfth of the width per level (up to seven),
// filled for the share of the rest (a share above 100 % fills it and no more) and outlined.
void DrawShareBar(QPainter* painter, const QRect& cell, int level, double percent, const QColor& base = Qt::white);
// The same from cell.left() + indent, in the given colour (the file list's bar has no indent).
void DrawShareBar(QPainter* painter, const QRect& cell, int indent, QColor fill, double percent);

// A row's height (as the tree's rows: at least 18 pixels) and the column's initial width.
QSize RowSizeHint(const QStyleOptionViewItem& option, int width);

// Colour and strike-out of an item's text.
struct TItemTextStyle {
  QColor Colour;
  bool StrikeOut = false;
  bool Italic = false;  // another name of a file counted at its first (hard links once)
};
// What a cell's text is drawn on: the selection's colour in a selected row, else the base.
QColor CellBackground(const QStyleOptionViewItem& option);
// Figures: the normal text colour; a deleted item red and struck out.
TItemTextStyle FigureTextStyle(const TFileEntry& entry, const QStyleOptionViewItem& option);
// Names: compressed items in the application's highlight colour, hidden ones in the disabled
// text colour (hidden wins); deleted ones red and struck out.
TItemTextStyle NameTextStyle(const TFileEntry& entry, const QStyleOptionViewItem& option);
// Both shaded where needed to stand out from the cell's background (TextContrast.h).
void ApplyTextStyle(QPainter* painter, const TItemTextStyle& style);

// A 16x16 picture at (x, y), in the grey disabled look when disabled.
void DrawPicture(QPainter* painter, const QIcon& icon, int x, int y, bool disabled);
// The type icon of a file name at (x, y), fetched through the icon cache; nothing for a name
// without extension. A symbolic link (attributes with the reparse point bit) gets the link icon.
void DrawFileIcon(QPainter* painter, TFileAssociationDetails& icons, const QString& name, uint32_t attributes, int x,
                  int y, bool disabled);
// A badge over the lower right of the 16x16 picture at (x, y).
void DrawBadge(QPainter* painter, const QIcon& badge, int x, int y);

}  // namespace tarvelo
