<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Cli</name>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>未知选项“%1”</translation>
    </message>
    <message>
        <source>unknown options: %1</source>
        <translation>未知选项：%1</translation>
    </message>
    <message>
        <source>missing value after &apos;%1&apos;</source>
        <translation>“%1”后缺少取值</translation>
    </message>
    <message>
        <source>unexpected value after &apos;%1&apos;</source>
        <translation>“%1”不接受取值</translation>
    </message>
    <message>
        <source>no marketplace given</source>
        <translation>未指定电商平台</translation>
    </message>
    <message>
        <source>unknown marketplace %1</source>
        <translation>未知的电商平台 %1</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>无法读取 %1：%2</translation>
    </message>
    <message>
        <source>no product address given</source>
        <translation>未提供商品地址</translation>
    </message>
    <message>
        <source>show this help and exit</source>
        <translation>显示此帮助并退出</translation>
    </message>
    <message>
        <source>transfers at once, at least 1 (default: the settings&apos; value)</source>
        <translation>同时进行的传输数，至少为 1（默认：设置中的值）</translation>
    </message>
    <message>
        <source>print a JSON summary of the run on standard output</source>
        <translation>在标准输出上打印本次运行的 JSON 摘要</translation>
    </message>
    <message>
        <source>print one JSON object</source>
        <translation>输出一个 JSON 对象</translation>
    </message>
    <message>
        <source>the web page&apos;s address</source>
        <translation>网页地址</translation>
    </message>
    <message>
        <source>download the pictures of product pages, one folder per product</source>
        <translation>下载商品页中的图片，每个商品一个文件夹</translation>
    </message>
    <message>
        <source>put the product folders in DIR (default: the Pictures folder)</source>
        <translation>把商品文件夹放在 DIR 中（默认：“图片”文件夹）</translation>
    </message>
    <message>
        <source>tick the main-picture box (default)</source>
        <translation>勾选“主图”（默认）</translation>
    </message>
    <message>
        <source>untick the main-picture box</source>
        <translation>不勾选“主图”</translation>
    </message>
    <message>
        <source>tick the description box</source>
        <translation>勾选“描述”</translation>
    </message>
    <message>
        <source>untick the description box (default)</source>
        <translation>不勾选“描述”（默认）</translation>
    </message>
    <message>
        <source>one of: %1</source>
        <translation>以下之一：%1</translation>
    </message>
    <message>
        <source>a product page address; with -i, addresses from the command line come first</source>
        <translation>商品页地址；与 -i 同用时，命令行中的地址排在前面</translation>
    </message>
    <message>
        <source>save image-list rows into one folder</source>
        <translation>将图片列表中的各行保存到同一个文件夹</translation>
    </message>
    <message>
        <source>the folder under the save root to save into (required)</source>
        <translation>保存位置下要存入的文件夹（必填）</translation>
    </message>
    <message>
        <source>the save root (default: the Pictures folder)</source>
        <translation>保存位置（默认：“图片”文件夹）</translation>
    </message>
    <message>
        <source>rows &quot;caption&lt;TAB&gt;address&quot;, one a line (default or -: standard input)</source>
        <translation>“编号&lt;TAB&gt;地址”格式的行，每行一个（默认或 -：标准输入）</translation>
    </message>
    <message>
        <source>list the pictures of a web page from its text</source>
        <translation>从网页源码中列出其中的图片</translation>
    </message>
    <message>
        <source>picture extensions to list, of jpg,jpeg,gif,png (default: jpg)</source>
        <translation>要列出的图片扩展名，可选 jpg,jpeg,gif,png（默认：jpg）</translation>
    </message>
    <message>
        <source>list the pictures of a web page in the browser, after scrolling it</source>
        <translation>在浏览器中打开网页并滚动到底，再列出其中的图片</translation>
    </message>
    <message>
        <source>list pictures larger than KB kilobytes (default: 50)</source>
        <translation>只列出大于 KB 千字节的图片（默认：50）</translation>
    </message>
    <message>
        <source>scroll by PX pixels a step (default: 500)</source>
        <translation>每步滚动 PX 像素（默认：500）</translation>
    </message>
    <message>
        <source>wait at most MS milliseconds a step, less once its pictures have loaded (default: 200)</source>
        <translation>每步最多等待 MS 毫秒，图片加载完即继续（默认：200）</translation>
    </message>
    <message>
        <source>Usage: korvane-cli COMMAND [OPTIONS] [ARGUMENTS]
Collects pictures from marketplace product pages and web pages without a window.
</source>
        <translation>用法：korvane-cli 命令 [选项] [参数]
无需窗口，从电商平台的商品页和普通网页采集图片。
</translation>
    </message>
    <message>
        <source>Commands:</source>
        <translation>命令：</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>选项：</translation>
    </message>
    <message>
        <source>show the version and exit</source>
        <translation>显示版本并退出</translation>
    </message>
    <message>
        <source>Usage: korvane-cli %1 [OPTIONS] %2</source>
        <translation>用法：korvane-cli %1 [选项] %2</translation>
    </message>
    <message>
        <source>%1.</source>
        <comment>a command&apos;s summary as a sentence</comment>
        <translation>%1。</translation>
    </message>
    <message>
        <source>Arguments:</source>
        <translation>参数：</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>请运行“%1 --help”获取更多信息。</translation>
    </message>
    <message>
        <source>--parallel takes a whole number of at least 1</source>
        <translation>--parallel 需要不小于 1 的整数</translation>
    </message>
    <message>
        <source>unexpected error</source>
        <translation>意外错误</translation>
    </message>
    <message>
        <source>cannot start %1: %2</source>
        <translation>无法启动 %1：%2</translation>
    </message>
    <message>
        <source>korvane-page not found in %1</source>
        <translation>在以下位置找不到 korvane-page：%1</translation>
    </message>
    <message>
        <source>--folder NAME is required</source>
        <translation>必须指定 --folder NAME</translation>
    </message>
    <message>
        <source>at most one FILE</source>
        <translation>最多只能指定一个 FILE</translation>
    </message>
    <message>
        <source>exactly one URL</source>
        <translation>必须且只能指定一个 URL</translation>
    </message>
    <message>
        <source>--formats takes jpg, jpeg, gif and png, each at most once</source>
        <translation>--formats 只接受 jpg、jpeg、gif 和 png，每种最多一次</translation>
    </message>
    <message>
        <source>title: %1</source>
        <translation>标题：%1</translation>
    </message>
    <message>
        <source>site root: %1</source>
        <translation>网站根地址：%1</translation>
    </message>
    <message>
        <source>pieces:</source>
        <translation>图片片段：</translation>
    </message>
    <message>
        <source>rows:</source>
        <translation>图片列表：</translation>
    </message>
    <message>
        <source>product %1 of %2, picture %3 of %4</source>
        <translation>第 %1/%2 个商品，第 %3/%4 张图片</translation>
    </message>
    <message>
        <source>failed: %1: %2</source>
        <translation>失败：%1：%2</translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation>失败：%1</translation>
    </message>
    <message>
        <source>%1 saved, %2 passed over, %3 failed</source>
        <translation>已保存 %1 张，跳过 %2 张，失败 %3 张</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>未指定命令</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;</source>
        <translation>未知命令“%1”</translation>
    </message>
    <message>
        <source>no scratch folder: %1</source>
        <translation>无法创建临时文件夹：%1</translation>
    </message>
    <message>
        <source>the page is still loading; parsing what is there</source>
        <translation>网页仍在加载，先解析已有内容</translation>
    </message>
    <message>
        <source>the page could not be loaded: %1</source>
        <translation>无法加载网页：%1</translation>
    </message>
    <message>
        <source>--threshold takes whole kilobytes</source>
        <translation>--threshold 需要整数千字节</translation>
    </message>
    <message>
        <source>--scroll takes whole pixels</source>
        <translation>--scroll 需要整数像素</translation>
    </message>
    <message>
        <source>--period takes milliseconds</source>
        <translation>--period 需要整数毫秒</translation>
    </message>
    <message>
        <source>send the window browser&apos;s cookies (its logins) to the sites that set them</source>
        <translation>把窗口内浏览器的 Cookie（登录状态）发给设置它们的网站</translation>
    </message>
    <message>
        <source>download the listed pictures to give each row its width and height</source>
        <translation>下载列出的图片，给每一行填上宽和高</translation>
    </message>
    <message>
        <source>list each thumbnail&apos;s original (the full picture) where it can be fetched</source>
        <translation>列出缩略图的原图（大图），取不到原图时仍列出缩略图</translation>
    </message>
    <message>
        <source>and at least W pixels wide (default: 0, any width)</source>
        <translation>且宽度不小于 W 像素（默认 0，宽度不限）</translation>
    </message>
    <message>
        <source>and at least H pixels high (default: 0, any height)</source>
        <translation>且高度不小于 H 像素（默认 0，高度不限）</translation>
    </message>
    <message>
        <source>--min-width and --min-height take whole pixels</source>
        <translation>--min-width 和 --min-height 需要整数像素</translation>
    </message>
    <message>
        <source>%1, line %2: not an http or https address: %3</source>
        <translation>%1 第 %2 行：不是 http 或 https 地址：%3</translation>
    </message>
    <message>
        <source>not an http or https address: %1</source>
        <translation>不是 http 或 https 地址：%1</translation>
    </message>
    <message>
        <source>read the settings from FILE (as $KORVANE_CONFIG would)</source>
        <translation>从 FILE 读取设置（与 $KORVANE_CONFIG 相同）</translation>
    </message>
    <message>
        <source>send the cookies of FILE (Netscape format, readable by its owner alone) to their sites</source>
        <translation>把 FILE 中的 Cookie（Netscape 格式，仅所有者可读）发给各自的网站</translation>
    </message>
    <message>
        <source>name each picture on standard error: where it was saved, or why not</source>
        <translation>在标准错误上逐张说明图片：保存到了哪里，或为何没有保存</translation>
    </message>
    <message>
        <source>try a failed transfer again up to N times (default: the settings&apos; value)</source>
        <translation>失败的传输最多重试 N 次（默认：设置中的值）</translation>
    </message>
    <message>
        <source>give up on a transfer that receives less than min_rate a second for SECONDS (default: the settings&apos; value)</source>
        <translation>传输在 SECONDS 秒内平均每秒收到的数据少于 min_rate 即放弃（默认：设置中的值）</translation>
    </message>
    <message>
        <source>receive at most RATE bytes a second a transfer, on average (k, m, g: 1024s)</source>
        <translation>每个传输平均每秒最多接收 RATE 字节（k、m、g 以 1024 为单位）</translation>
    </message>
    <message>
        <source>send TEXT as the User-Agent of every request</source>
        <translation>每个请求都以 TEXT 作为 User-Agent</translation>
    </message>
    <message>
        <source>read product addresses from FILE, one a line; - reads standard input (repeatable)</source>
        <translation>从 FILE 读取商品地址，每行一个；- 表示标准输入（可重复）</translation>
    </message>
    <message>
        <source>also list CSS backgrounds, links to pictures, og:image and pictures loaded by scripts</source>
        <translation>同时列出 CSS 背景图、链接到的图片、og:image 和脚本加载的图片</translation>
    </message>
    <message>
        <source>also show the browser engine&apos;s own diagnostics on standard error</source>
        <translation>同时在标准错误上显示浏览器引擎自身的诊断信息</translation>
    </message>
    <message>
        <source>no settings file %1</source>
        <translation>设置文件 %1 不存在</translation>
    </message>
    <message>
        <source>--retries takes a whole number of at least 0</source>
        <translation>--retries 需要不小于 0 的整数</translation>
    </message>
    <message>
        <source>--timeout takes whole seconds, at least 1</source>
        <translation>--timeout 需要不小于 1 的整数秒</translation>
    </message>
    <message>
        <source>--limit-rate takes bytes a second, such as 500k or 2m</source>
        <translation>--limit-rate 需要每秒字节数，例如 500k 或 2m</translation>
    </message>
    <message>
        <source>--user-agent takes a text on one line</source>
        <translation>--user-agent 需要单行文本</translation>
    </message>
    <message>
        <source>cannot save into %1: the folder cannot be created</source>
        <translation>无法保存到 %1：无法创建该文件夹</translation>
    </message>
    <message>
        <source>cannot save into %1: %2</source>
        <translation>无法保存到 %1：%2</translation>
    </message>
    <message>
        <source>%1: not saved: %2</source>
        <translation>%1：未保存：%2</translation>
    </message>
    <message>
        <source>%1 -&gt; %2</source>
        <translation>%1 -&gt; %2</translation>
    </message>
    <message>
        <source>korvane-cli: cannot write to standard output</source>
        <translation>korvane-cli: 无法写入标准输出</translation>
    </message>
    <message>
        <source>korvane-cli: cannot write to standard output: %1</source>
        <translation>korvane-cli: 无法写入标准输出：%1</translation>
    </message>
    <message>
        <source>make the rows&apos; addresses from ROOT, the host and folder the page&apos;s paths are relative to (default: the page&apos;s address without its scheme and /index.html)</source>
        <translation>用 ROOT 拼出各行的地址：网页中路径所相对的主机和文件夹（默认：网页地址去掉协议和 /index.html）</translation>
    </message>
    <message>
        <source>%1 is a folder, not a settings file</source>
        <translation>%1 是文件夹，不是设置文件</translation>
    </message>
    <message>
        <source>--save-root takes a folder</source>
        <translation>--save-root 需要一个文件夹</translation>
    </message>
    <message>
        <source>is not a whole number</source>
        <translation>不是整数</translation>
    </message>
    <message>
        <source>is not true or false</source>
        <translation>不是 true 或 false</translation>
    </message>
    <message>
        <source>is not required, try or none</source>
        <translation>不是 required、try 或 none</translation>
    </message>
    <message>
        <source>is not a code page this system converts</source>
        <translation>不是可用的代码页</translation>
    </message>
    <message>
        <source>holds control characters</source>
        <translation>含有控制字符</translation>
    </message>
    <message>
        <source>does not exist</source>
        <translation>不存在</translation>
    </message>
    <message>
        <source>is not a readable regular file</source>
        <translation>不是可读的普通文件</translation>
    </message>
    <message>
        <source>cannot be read</source>
        <translation>无法读取</translation>
    </message>
    <message>
        <source>is not a PEM certificate file</source>
        <translation>不是 PEM 格式的证书文件</translation>
    </message>
    <message>
        <source>none, each request&apos;s own</source>
        <translation>（空）</translation>
    </message>
    <message>
        <source>none, only the system&apos;s certificates are trusted</source>
        <translation>（空：只信任系统的证书）</translation>
    </message>
    <message>
        <source>settings file %1 is not a readable regular file; using the defaults</source>
        <translation>设置文件“%1”不是可读的普通文件，已使用默认设置。</translation>
    </message>
    <message>
        <source>settings file %1 cannot be read or is malformed; using the defaults</source>
        <translation>设置文件“%1”无法读取或格式有误，已使用默认设置。</translation>
    </message>
    <message>
        <source>settings [%1] %2: the value &apos;%3&apos; %4; using the default (%5) (settings file %6)</source>
        <translation>设置 [%1] %2 的值“%3”%4，已使用默认值 %5（设置文件“%6”）。</translation>
    </message>
    <message>
        <source>no cookie file %1: open a page or sign in in the Korvane window&apos;s browser first</source>
        <translation>找不到 Cookie 文件“%1”：请先在 Korvane 窗口的浏览器中打开网页或登录</translation>
    </message>
    <message>
        <source>cookie file %1 not found: check its name (a file in Netscape format, as curl or a browser extension exports it)</source>
        <translation>找不到 Cookie 文件“%1”：请检查文件名（Netscape 格式的文件，可由 curl 或浏览器扩展导出）</translation>
    </message>
    <message>
        <source>cannot read cookie file %1: %2</source>
        <translation>无法读取 Cookie 文件“%1”：%2</translation>
    </message>
    <message>
        <source>cookie file %1 is not a regular file</source>
        <translation>Cookie 文件“%1”不是普通文件</translation>
    </message>
    <message>
        <source>cookie file %1 is not private (mode %2): other users may read or change it; refused, make it private with chmod 600</source>
        <translation>Cookie 文件“%1”不是私有文件（权限 %2），其他用户可以读取或改写它：已拒绝使用，请用 chmod 600 改正</translation>
    </message>
    <message>
        <source>cookie file %1 is too large</source>
        <translation>Cookie 文件“%1”过大</translation>
    </message>
    <message>
        <source>cookie file %1, line %2: not a cookie</source>
        <translation>Cookie 文件“%1”第 %2 行不是 Cookie</translation>
    </message>
    <message>
        <source>expected caption&lt;TAB&gt;address</source>
        <translation>应为“编号&lt;TAB&gt;地址”</translation>
    </message>
    <message>
        <source>no caption before the tab</source>
        <translation>制表符前没有编号</translation>
    </message>
    <message>
        <source>the caption %1 would lead out of the folder</source>
        <translation>编号 %1 会指向文件夹之外</translation>
    </message>
    <message>
        <source>%1, line %2: %3</source>
        <translation>%1 第 %2 行：%3</translation>
    </message>
    <message>
        <source>--folder %1 would lead out of the save root</source>
        <translation>--folder %1 会指向保存目录之外</translation>
    </message>
    <message>
        <source>--site-root takes a host and folder, such as shop.example.com/gallery</source>
        <translation>--site-root 需要主机和文件夹，例如 shop.example.com/gallery</translation>
    </message>
    <message>
        <source>--site-root and --originals do not go together</source>
        <translation>--site-root 与 --originals 不能同时使用</translation>
    </message>
    <message>
        <source>duplicate pictures (the same bytes as an earlier one): %1</source>
        <translation>%1 张重复图片（与之前的图片字节相同）</translation>
    </message>
    <message>
        <source>Run &apos;korvane-cli COMMAND --help&apos; for the options of a command.
Exit status: 0 done, 1 an error ended the run, 2 bad arguments, 3 some pictures
or pages failed, 130 stopped by SIGINT or SIGTERM.
</source>
        <translation>运行“korvane-cli 命令 --help”查看某个命令的选项。
退出状态：0 完成，1 因出错而中止，2 参数有误，3 部分图片或网页失败，
130 被 SIGINT 或 SIGTERM 停止。
</translation>
    </message>
    <message>
        <source>print nothing on standard error but failures and errors</source>
        <translation>标准错误上只输出失败和错误</translation>
    </message>
    <message>
        <source>picture %1 of %2</source>
        <translation>第 %1/%2 张图片</translation>
    </message>
    <message>
        <source>product %1/%2</source>
        <translation>商品 %1/%2</translation>
    </message>
    <message>
        <source>picture %1/%2</source>
        <translation>图片 %1/%2</translation>
    </message>
    <message>
        <source>%1/s</source>
        <translation>%1/秒</translation>
    </message>
    <message>
        <source>%1 left</source>
        <translation>剩余 %1</translation>
    </message>
    <message>
        <source>, </source>
        <translation>，</translation>
    </message>
    <message>
        <source>no pictures named in the page&apos;s text</source>
        <translation>网页文本中没有图片地址</translation>
    </message>
    <message>
        <source>%1 rows from the %2 pieces of the page</source>
        <translation>从网页的 %2 个片段得到 %1 行</translation>
    </message>
    <message>
        <source>no pictures on the page</source>
        <translation>网页上没有图片</translation>
    </message>
    <message>
        <source>larger than %1 KB</source>
        <translation>大于 %1 KB</translation>
    </message>
    <message>
        <source>, at least %1×%2 pixels</source>
        <translation>，且不小于 %1×%2 像素</translation>
    </message>
    <message>
        <source>, at least %1 pixels wide</source>
        <translation>，且宽不小于 %1 像素</translation>
    </message>
    <message>
        <source>, at least %1 pixels high</source>
        <translation>，且高不小于 %1 像素</translation>
    </message>
    <message>
        <source>%1 of the %2 pictures on the page listed (%3)</source>
        <translation>网页上 %2 张图片中列出 %1 张（%3）</translation>
    </message>
    <message>
        <source>say on standard error why a piece made no row</source>
        <translation>在标准错误上说明每个片段为何没有生成行</translation>
    </message>
    <message>
        <source>piece %1: no row: 5 characters or fewer</source>
        <translation>片段 %1：未生成行：不超过 5 个字符</translation>
    </message>
    <message>
        <source>piece %1: no row: the same as NO.%2</source>
        <translation>片段 %1：未生成行：与 NO.%2 相同</translation>
    </message>
    <message>
        <source>piece %1: no row: 12 characters or fewer (NO.%2 left out)</source>
        <translation>片段 %1：未生成行：不超过 12 个字符（NO.%2 空缺）</translation>
    </message>
    <message>
        <source>keep the description pictures of a page whose markers are missing only if at least W pixels wide (default: 0, any width)</source>
        <translation>网页上找不到标记时，只保留宽度不小于 W 像素的描述图片（默认 0，宽度不限）</translation>
    </message>
    <message>
        <source>A page on which the marketplace&apos;s markers find no picture is collected from what it states for
search engines (schema.org Product in JSON-LD, else og:image); a page built by script is opened
in the browser first (korvane-page, started only for such a page), as are the pages whose
description pictures --desc asks for. A page that names no picture either is a failure
(no_pictures): nothing is made for it, and the exit status is 3.
</source>
        <translation>网页上找不到该网店的标记时，按网页为搜索引擎提供的商品数据采集（JSON-LD 中的
schema.org Product，没有时用 og:image）；由脚本生成的网页先在浏览器中打开（korvane-page，
只在有这样的网页时才启动），--desc 要求采集描述图片的网页也是如此。两者都找不到图片的网页
算作失败（no_pictures）：不为它创建任何文件夹或文件，退出状态为 3。
</translation>
    </message>
</context>
</TS>
