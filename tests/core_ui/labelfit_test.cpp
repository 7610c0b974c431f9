// Labels laid out for another platform's font: how they grow to their text
// and keep clear of what they name and of the panel's edge.

#include "core/ui/labelfit.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Fixing the pixel size keeps the text wider and taller than the small boxes below whatever the
// platform's default point size. The label keeps the exact box it is given until a fit function
// changes it.
QLabel* caption(QWidget* parent, const QString& text, const QRect& box, Qt::Alignment alignment = {})
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    // An empty alignment leaves QLabel's default, left and vertically centred.
    if (alignment)
        label->setAlignment(alignment);
    label->setGeometry(box);
    return label;
}

TEST(LabelFit, ALabelGrowsToItsTextAndNeverShrinks)
{
    QWidget form;
    const struct {
        const char* name;
        QRect box;
        Qt::Alignment alignment;
    } cases[] = {
        {"narrow, left-aligned", {100, 40, 20, 20}, {}},
        {"narrow, right-aligned", {100, 40, 20, 20}, Qt::AlignRight | Qt::AlignVCenter},
        {"low, centred", {100, 40, 300, 6}, {}},
        {"low, top-aligned", {100, 40, 300, 6}, Qt::AlignLeft | Qt::AlignTop},
        {"wide and high enough", {100, 40, 300, 40}, {}},
    };
    // Each case gets a new label on the same form. Width and height each become the larger of the
    // drawn box and the size hint, so the 300-by-40 case keeps its box.
    for (const auto& c : cases) {
        QLabel* label = caption(&form, "SMTP server:", c.box, c.alignment);
        const QSize needed = label->sizeHint();
        fitLabelToText(label);
        const QRect fitted = label->geometry();
        EXPECT_EQ(fitted.width(), std::max(c.box.width(), needed.width())) << c.name;
        EXPECT_EQ(fitted.height(), std::max(c.box.height(), needed.height())) << c.name;
        // A right-aligned label grows leftward, keeping its right edge; any other keeps its left
        // edge.
        if (c.alignment & Qt::AlignRight)
            EXPECT_EQ(fitted.right(), c.box.right()) << c.name;
        else
            EXPECT_EQ(fitted.left(), c.box.left()) << c.name;
        // A top-aligned label keeps its top; the others grow equally up and down, within one pixel
        // of rounding.
        if (c.alignment & Qt::AlignTop)
            EXPECT_EQ(fitted.top(), c.box.top()) << c.name;
        else // the line stays where it was drawn
            EXPECT_LE(std::abs(fitted.center().y() - c.box.center().y()), 1) << c.name;
    }
}

// The field starts at x 61 and the caption's right edge is 55. A hint wider than 61 cannot fit
// anchored at the left, so fitLabelBeside keeps the right edge and grows the label leftward, here
// past x 0.
TEST(LabelFit, ACaptionGrowsAwayFromTheFieldItNames)
{
    QWidget form;
    auto* field = new QLineEdit(&form);
    field->setGeometry(61, 40, 194, 17);
    // Laid out 56 wide, 5 pixels before its field: its text needs more.
    QLabel* tight = caption(&form, "SMTP server:", {0, 40, 56, 20});
    ASSERT_GT(tight->sizeHint().width(), 61);
    fitLabelBeside(tight, field);
    EXPECT_EQ(tight->geometry().right(), 55) << "the gap before the field is kept";
    EXPECT_EQ(tight->width(), tight->sizeHint().width());
    EXPECT_FALSE(tight->geometry().intersects(field->geometry()));

    // With room to its right it grows there, as any label does.
    field->move(400, 40);
    // With the field moved to x 400 there is room on the right, so the left edge stays at 0.
    QLabel* roomy = caption(&form, "SMTP server:", {0, 40, 56, 20});
    fitLabelBeside(roomy, field);
    EXPECT_EQ(roomy->x(), 0);
    EXPECT_EQ(roomy->width(), roomy->sizeHint().width());
}

// The help label spans x 266 to 552, past the panel's right edge at 508, and starts near the
// panel's bottom. keepLabelWithin must move it, not resize it, until its right and bottom edges
// meet the page's.
TEST(LabelFit, AHelpTextAcrossAPanelsEdgeComesToStandOnItsPage)
{
    QWidget form;
    form.resize(600, 300);
    auto* panel = new QTabWidget(&form);
    panel->setGeometry(9, 7, 500, 124);
    panel->addTab(new QWidget, "KWICs");
    QLabel* help = caption(&form, "Single click a row\nDouble click a row", {266, 121, 287, 0});
    help->resize(help->width(), help->sizeHint().height());
    // Shown and exposed first so that the tab widget has laid out its page before tabPageArea
    // reads it.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    // Taken in form coordinates, because the help label is a child of the form, not of the panel.
    const QRect page = tabPageArea(panel, &form);
    ASSERT_TRUE(panel->geometry().contains(page));
    EXPECT_GT(page.top(), panel->geometry().top()) << "the page lies below the tabs";
    keepLabelWithin(help, page);
    EXPECT_TRUE(page.contains(help->geometry()));
    EXPECT_EQ(help->geometry().bottom(), page.bottom()) << "as low as the page lets it stand";
    EXPECT_EQ(help->geometry().right(), page.right()) << "past the page's right edge at 266, it moves left";
    EXPECT_EQ(help->size(), QSize(287, help->sizeHint().height())) << "moved, not resized";

    // A label already on the page stays where it is.
    QLabel* inside = caption(&form, "KWICs without tags", {40, 60, 165, 20});
    keepLabelWithin(inside, page);
    EXPECT_EQ(inside->geometry(), QRect(40, 60, 165, 20));
}

} // namespace
