/*
 * Sizes the dialog first, then its file columns and places list, skipping any child widget it
 * cannot find.
 */
#include "platform/FileDialogFit.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>
#include <algorithm>

void FitFileDialog(QFileDialog &Dialog)
{
    // Must come first: a native dialog has no Qt child widgets to adjust.
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (const QScreen *screen = Dialog.screen()) {
        const QRect available = screen->availableGeometry();
        // With 1024×720 available this gives 921×576; larger screens stop at 960×600.
        Dialog.resize(std::min(960, available.width() * 9 / 10), std::min(600, available.height() * 8 / 10));
    }
    if (auto *files = Dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = files->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    auto *places = Dialog.findChild<QListView *>(QStringLiteral("sidebar"));
    auto *splitter = Dialog.findChild<QSplitter *>(QStringLiteral("splitter"));
    if (places && splitter && splitter->count() == 2) {
        const int wanted = places->sizeHintForColumn(0) + places->frameWidth() * 2 + 8;
        const int total = splitter->width() > 0 ? splitter->width() : Dialog.width();
        // The file pane gets at least the width of the places list, even when total is too small
        // for both.
        splitter->setSizes({wanted, std::max(total - wanted, wanted)});
    }
}
