/*
 * Draws a logo above a text, the pair centred, from what the terminal sent or else from the build
 * configuration. refresh() chooses the content and starts load() when the logo's source changed;
 * paintEvent() draws what layout() worked out. The layout is kept in laidOut_, so code that
 * changes the content or the logo state must reset it, while changes of size and design are
 * noticed by layout() itself. A network logo arrives through a callback that checks loadedFrom_
 * before it touches anything.
 */
#include "views/home/widget_welcome.h"

#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "app/libs/zorvan_core/services/service_zorvan_build_config.h"
#include "app/services/service_app_context.h"
#include "support/app/service_registry.h"
#include "support/libs/logger/log.h"
#include "support/tools/asset_bundle.h"
#include "support/tools/network_image_loader.h"
#include "ui/designed/design_image_view.h"
#include "views/order/widget_order_item.h"
#include "views/widgets/text_cut_report.h"
#include "views/widgets/text_floor.h"

#include <QPainter>
#include <algorithm>
#include <limits>

namespace {

// Only a text that fits at no readable size goes below the reading floor.
constexpr double kWelcomeLastResortSize = 4;

// Null until the service is registered and has its configuration, so callers must check. The
// pointer leads into the service's own data.
const GeneralConfig* generalConfig() {
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<ServiceZorvanBuildConfig>())
        return nullptr;
    const auto service = registry.get<ServiceZorvanBuildConfig>();
    return service->hasBuildConfig() ? &service->getBuildConfig().generalConfig : nullptr;
}

// The box is practically bottomless, so only the width limits the text: the height returned is
// what the wrapped text needs, and the width shows whether a word sticks out.
QRectF needed(const QFont& font, const QString& text, double width, int wrap) {
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, std::numeric_limits<int>::max() / 4),
                                            int(Qt::AlignHCenter) | wrap, text);
}

struct Fitted {
    QFont font;
    int wrap = Qt::TextWordWrap;
    QSizeF size;
};

// The largest size up to the style's at which the text fits the box, whole words first, then
// words broken anywhere; the last resort is reported as cut when even it does not fit.
Fitted fit(const TextStyle& style, const QString& text, const QSizeF& box) {
    Fitted result;
    if (text.isEmpty())
        return result;
    const double largest = style.size.value_or(14);
    // Capped at the style's size so that the first pass tries at least one size: with a style of
    // 12 and a reading floor of 14, the floor becomes 12.
    const double floor = std::min(largest, TextFloor::pixelSize(style.withSize(largest).toFont()));
    struct Attempt {
        double floor;
        int wrap;
    };
    // With a style size of 40 and a floor of 18, the text is tried from 40 down to 18 with whole
    // words, again from 40 to 18 with words broken, and at last from 40 down to 4.
    const Attempt attempts[] = {{floor, Qt::TextWordWrap},
                                {floor, Qt::TextWrapAnywhere},
                                {kWelcomeLastResortSize, Qt::TextWrapAnywhere}};
    for (const Attempt& attempt : attempts) {
        for (double size = largest; size >= attempt.floor; size -= 1) {
            const QFont font = style.withSize(size).toFont();
            result = {font, attempt.wrap, needed(font, text, box.width(), attempt.wrap).size()};
            // Half a pixel of slack keeps a fractional measurement from costing a whole size step.
            if (result.size.width() <= box.width() + 0.5 && result.size.height() <= box.height() + 0.5)
                return result;
        }
    }
    // Nothing fitted; the result is the last attempt made, and its size shows the caller by how
    // much the text overflows.
    return result;
}

} // namespace

WelcomeStyle WelcomeStyle::current() {
    WelcomeStyle style;
    style.textStyle = textSwitch([](const DesignConfigBasic& c) { return c.styleName40; },
                                 [](const DesignConfigClassic& c) { return c.styleName50; },
                                 [](const DesignConfigModern& c) { return c.styleName42; });
    style.textColor = OrderItemStyle::current().textColor;
    return style;
}

WidgetWelcome::WidgetWelcome(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

// The terminal's text or logo alone is enough to keep its content, and the brand fills no gap
// beside it. Values of blanks only are trimmed to empty and count as not sent.
WidgetWelcome::Content WidgetWelcome::currentContent() {
    Content content;
    if (const AppContext* context = di<ServiceAppContext>()->context()) {
        content.text = ext::toUpperCaseIfDefault(context->greetingText.value_or(QString()).trimmed());
        content.logoUrl = context->greetingLogoImage.value_or(QString()).trimmed();
    }
    if (!content.text.isEmpty() || !content.logoUrl.isEmpty())
        return content;
    return brandContent();
}

// Without a build configuration both the text and the icon stay empty, and nothing is drawn.
WidgetWelcome::Content WidgetWelcome::brandContent() {
    Content content;
    content.fromBuildConfig = true;
    if (const GeneralConfig* general = generalConfig()) {
        content.text = ext::toUpperCaseIfDefault(general->title.trimmed());
        content.brandIcon = general->icon.trimmed();
    }
    return content;
}

void WidgetWelcome::refresh() {
    content_ = currentContent();
    // Reset even when the logo's source is the same, because the text may have changed.
    laidOut_.reset();
    const QString source = !content_.logoUrl.isEmpty() ? content_.logoUrl : content_.brandIcon;
    // An unchanged source keeps its picture or its running load; a new one clears all the logo
    // state before load() sets it again.
    if (source != loadedFrom_) {
        loadedFrom_ = source;
        logo_ = QImage();
        loading_ = false;
        failed_ = false;
        if (!source.isEmpty())
            load(source);
    }
    update();
}

void WidgetWelcome::showBrand() {
    content_ = brandContent();
    // Replacing the source also makes late answers for the terminal's logo be ignored. The next
    // refresh() that still finds the terminal's address sees a different source and asks for it
    // again.
    loadedFrom_ = content_.brandIcon;
    logo_ = QImage();
    loading_ = false;
    failed_ = false;
    if (!content_.brandIcon.isEmpty())
        load(content_.brandIcon);
    laidOut_.reset();
}

void WidgetWelcome::load(const QString& source) {
    // Read from content_, not from the argument, so content_ must be set before load() is called.
    const bool network = !content_.logoUrl.isEmpty();
    if (!network) {
        // The brand's icon: an asset of the build, or on the development path a design address.
        const auto design = DesignImageSource::fromAddress(source);
        if (design && design->isNetwork) {
            load(design->location);
            return;
        }
        // An asset is read at once, without passing through loading_. Missing or undecodable bytes
        // leave logo_ null, and layout() then gives the logo no room.
        const auto bytes = design ? AssetBundle::load(design->location) : std::nullopt;
        logo_ = bytes ? QImage::fromData(*bytes) : QImage();
        failed_ = logo_.isNull();
        return;
    }
    auto loader = di<NetworkImageLoader>();
    const QImage cached = loader->cached(source);
    if (!cached.isNull()) {
        logo_ = cached;
        return;
    }
    // Set before the request because the callback clears it; until then layout() keeps the logo's
    // place.
    loading_ = true;
    loader->load(source, this, [this, source](const QImage& image, const QString& error) {
        // The source changed while this load was running, and the logo state now belongs to the
        // newer one.
        if (source != loadedFrom_)
            return;
        loading_ = false;
        // Needed on both outcomes: an arrived logo takes its own proportions, and a failed one
        // gives up its place.
        laidOut_.reset();
        if (!error.isEmpty()) {
            logW(QStringLiteral("Welcome logo not loaded url[%1] error[%2]").arg(source, error));
            failed_ = true;
            // A lone logo that failed leaves the brand's own welcome, not an empty panel.
            if (content_.text.isEmpty())
                showBrand();
        } else {
            logo_ = image;
        }
        update();
    });
}

// Fills the mutable cache from a const method. The reference returned points into laidOut_ and
// holds only until that is reset or worked out anew.
const WidgetWelcome::Layout& WidgetWelcome::layout() const {
    const int revision = DesignRevision::current();
    if (laidOut_ && laidOut_->size == size() && laidOut_->revision == revision)
        return laidOut_->layout;
    Layout result;
    const QRectF inner(rect());
    const bool logo = !logo_.isNull() || loading_;
    // The logo takes at most 35% of the height: in a panel 300 high it gets no more than 105.
    const double logoHeight = logo ? std::min(ext::h(160), inner.height() * 0.35) : 0;
    const double gap = logo && !content_.text.isEmpty() ? ext::h(30) : 0;
    const double side = ext::w(20);
    // Kept from going negative in a panel narrower than its two side margins or too low for the
    // logo.
    const QSizeF textBox(std::max(0.0, inner.width() - 2 * side),
                         std::max(0.0, inner.height() - logoHeight - gap));
    const Fitted text = fit(style_->textStyle, content_.text, textBox);
    result.font = text.font;
    result.textFlags = int(Qt::AlignHCenter | Qt::AlignTop) | text.wrap;
    result.textBox = textBox;
    result.textSize = text.size;
    const double block = logoHeight + gap + text.size.height();
    // With a height of 600, a logo of 160, a gap of 30 and a text of 110, the block is 300, so the
    // logo starts at 150 and the text at 340. A block taller than the panel starts at its top
    // edge.
    double top = inner.top() + std::max(0.0, (inner.height() - block) / 2);
    if (logo) {
        // While the logo loads, its place is the full width; a 300x300 picture in a 500x150 place
        // then becomes 150x150, starting at 175.
        QSizeF size(inner.width(), logoHeight);
        // A picture that has arrived keeps its proportions inside the logo's place.
        if (!logo_.isNull())
            size = QSizeF(logo_.size()).scaled(size, Qt::KeepAspectRatio);
        result.logo = QRectF(inner.left() + (inner.width() - size.width()) / 2,
                             top + (logoHeight - size.height()) / 2, size.width(), size.height());
        top += logoHeight + gap;
    }
    if (!content_.text.isEmpty())
        result.text = QRectF(inner.left() + side, top, textBox.width(), text.size.height());
    laidOut_ = LaidOut{result, size(), revision};
    return laidOut_->layout;
}

void WidgetWelcome::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // laidOut_ needs no reset here, since layout() compares the size it was made for.
    update();
}

void WidgetWelcome::paintEvent(QPaintEvent*) {
    const Layout& parts = layout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // While a logo loads its place is not empty but the picture is null, so the room stays blank.
    if (!logo_.isNull() && !parts.logo.isEmpty())
        painter.drawImage(parts.logo, logo_);
    if (parts.text.isEmpty())
        return;
    // Fitted at the last resort size and still too long: reported, as any text cut is.
    TextCutReport::check(QStringLiteral("WidgetWelcome"), content_.text, parts.textSize.height(),
                         parts.textBox.height());
    TextCutReport::check(QStringLiteral("WidgetWelcome"), content_.text, parts.textSize.width(),
                         parts.textBox.width());
    painter.setFont(parts.font);
    painter.setPen(style_->textColor);
    painter.drawText(parts.text, parts.textFlags, content_.text);
}
