<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh">
<context>
    <name>gallery::StartWords</name>
    <message>
        <source>Unexpected value after &apos;%1&apos;</source>
        <translation>&apos;%1&apos; 后面不应有值</translation>
    </message>
    <message>
        <source>&apos;%1&apos; takes its value as the next argument: %1 VALUE</source>
        <translation>&apos;%1&apos; 的值应作为下一个参数给出：%1 值</translation>
    </message>
    <message>
        <source>Missing value after &apos;%1&apos;</source>
        <translation>&apos;%1&apos; 后面缺少值</translation>
    </message>
    <message>
        <source>Usage: </source>
        <translation>用法：</translation>
    </message>
    <message>
        <source>
Options:
</source>
        <translation>
选项：
</translation>
    </message>
    <message>
        <source>Scheme and host of the gallery site (built-in: %1).</source>
        <translation>相册网站的协议和主机
（内置：%1）。</translation>
    </message>
    <message>
        <source>The proxy for every request (http://, https://, socks5:// …), or none for none; without it, the http_proxy, https_proxy and no_proxy variables.</source>
        <translation>所有请求使用的代理（http://、https://、
socks5:// …），none 表示不用代理；不给出时
使用 http_proxy、https_proxy 和 no_proxy
环境变量。</translation>
    </message>
    <message>
        <source>Shows this help.</source>
        <translation>显示本帮助。</translation>
    </message>
    <message>
        <source>Shows the version.</source>
        <translation>显示版本。</translation>
    </message>
    <message>
        <source>Unknown option &apos;%1&apos;</source>
        <translation>未知选项 &apos;%1&apos;</translation>
    </message>
    <message>
        <source> (see --help)</source>
        <translation>（见 --help）</translation>
    </message>
    <message>
        <source>Browses the albums of a picture-gallery site; a click on a picture saves it to the desktop folder.</source>
        <translation>浏览图片网站的相册；单击图片即保存到桌面文件夹。</translation>
    </message>
    <message>
        <source>unexpected argument %1</source>
        <translation>多余的参数 %1</translation>
    </message>
    <message>
        <source>expected &quot;key = value&quot; (known keys: %1)</source>
        <translation>应为 &quot;键 = 值&quot;（可用的键：%1）</translation>
    </message>
    <message>
        <source>unknown key %1</source>
        <translation>未知的键 %1</translation>
    </message>
    <message>
        <source> (known keys: %1)</source>
        <translation>（可用的键：%1）</translation>
    </message>
    <message>
        <source> is already set on line %1</source>
        <translation> 已在第 %1 行设置过</translation>
    </message>
    <message>
        <source>cannot read %1</source>
        <translation>无法读取 %1</translation>
    </message>
    <message>
        <source>: not a text file</source>
        <translation>：不是文本文件</translation>
    </message>
    <message>
        <source> (package qt6-wayland)</source>
        <translation>（软件包 qt6-wayland）</translation>
    </message>
    <message>
        <source> (package qt6-qpa-plugins)</source>
        <translation>（软件包 qt6-qpa-plugins）</translation>
    </message>
    <message>
        <source>Qt&apos;s Wayland platform plugin is not installed (package qt6-wayland); using X11 on DISPLAY %1 instead</source>
        <translation>未安装 Qt 的 Wayland 平台插件（软件包 qt6-wayland）；改用 DISPLAY %1 上的 X11</translation>
    </message>
    <message>
        <source>Qt&apos;s Wayland platform plugin is not installed (package qt6-wayland) and no X server answers instead: install qt6-wayland, or set DISPLAY</source>
        <translation>未安装 Qt 的 Wayland 平台插件（软件包 qt6-wayland），也没有可用的 X 服务器：请安装 qt6-wayland，或设置 DISPLAY</translation>
    </message>
    <message>
        <source>needs a graphical display (X11 or Wayland) and found none: run it in a desktop session, or set DISPLAY or WAYLAND_DISPLAY</source>
        <translation>需要图形显示（X11 或 Wayland），但没有找到：请在桌面会话中运行，或设置 DISPLAY 或 WAYLAND_DISPLAY</translation>
    </message>
    <message>
        <source>Qt&apos;s platform plugin %1 is not installed</source>
        <translation>未安装 Qt 的平台插件 %1</translation>
    </message>
    <message>
        <source>Gallery Browser cannot start</source>
        <translation>相册浏览器无法启动</translation>
    </message>
    <message>
        <source>gallery-browser cannot start:

</source>
        <translation>gallery-browser 无法启动：

</translation>
    </message>
    <message>
        <source>is not a proxy address (http://, https://, socks4://, socks4a://, socks5:// or socks5h:// with a host and an optional port) nor none</source>
        <translation>不是代理地址（http://、https://、socks4://、socks4a://、socks5:// 或 socks5h://，带主机和可选的端口），也不是 none</translation>
    </message>
    <message>
        <source>must be yes or no</source>
        <translation>只能是 yes 或 no</translation>
    </message>
    <message>
        <source>must be a whole number from 1 to %1</source>
        <translation>必须是 1 到 %1 的整数</translation>
    </message>
    <message>
        <source>built-in %1</source>
        <translation>内置的 %1</translation>
    </message>
    <message>
        <source>is not an http or https address</source>
        <translation>不是 http 或 https 地址</translation>
    </message>
    <message>
        <source>must be only a scheme and a host, with an optional port (no path, query or user)</source>
        <translation>只能包含协议和主机，可带端口（不能有路径、查询或用户名）</translation>
    </message>
    <message>
        <source> [options]
</source>
        <translation> [选项]
</translation>
    </message>
    <message>
        <source>Scheme and host of its picture server (built-in: %1): pictures are fetched only from addresses that begin with it, and followed only there when redirected. Give it again for each further picture server.</source>
        <translation>其图片服务器的协议和主机
（内置：%1）：
只从以它开头的地址取图片，
重定向也只跟随到这样的地址。
每多一台图片服务器就再给一次。</translation>
    </message>
    <message>
        <source>an empty item in the album list</source>
        <translation>相册列表里有空项</translation>
    </message>
    <message>
        <source>a control character in album id %1</source>
        <translation>相册号 %1 含有控制字符</translation>
    </message>
    <message>
        <source>the range %1 counts down</source>
        <translation>范围 %1 是倒数的</translation>
    </message>
    <message>
        <source>more than %1 albums in the album list</source>
        <translation>相册列表里的相册多于 %1 个</translation>
    </message>
    <message>
        <source>albums %1/%2  pictures %3/%4  %5</source>
        <translation>相册 %1/%2  图片 %3/%4  %5</translation>
    </message>
    <message>
        <source>%1 left</source>
        <translation>还需 %1</translation>
    </message>
    <message>
        <source>album %1: not saved: %2</source>
        <translation>相册 %1：未保存：%2</translation>
    </message>
    <message>
        <source>album %1: %2 saved, %3 there already, %4 failed  %5</source>
        <translation>相册 %1：已保存 %2 张，%3 张已保存过，%4 张失败  %5</translation>
    </message>
    <message>
        <source>album %1: %2 (%3)</source>
        <translation>相册 %1：%2（%3）</translation>
    </message>
    <message>
        <source>album %1: %2 (%3): %4</source>
        <translation>相册 %1：%2（%3）：%4</translation>
    </message>
    <message>
        <source>%1 albums: %2 pictures saved, %3 there already, %4 failed, %5 in %6 s</source>
        <translation>%1 个相册：已保存 %2 张图片，%3 张已保存过，%4 项失败，%5，用时 %6 秒</translation>
    </message>
    <message>
        <source>
Qt&apos;s standard options are passed on to Qt: -style NAME, -stylesheet FILE,
-platform NAME, -platformtheme NAME, -platformpluginpath PATH, -plugin NAME,
-reverse, -display DISPLAY, -geometry GEOMETRY, -qwindowgeometry GEOMETRY,
-qwindowtitle TITLE, -qwindowicon FILE, -session ID, -widgetcount.

The configuration file is $XDG_CONFIG_HOME/gallery-browser/gallery-browser.conf
(~/.config/gallery-browser/gallery-browser.conf when XDG_CONFIG_HOME is unset),
one &quot;key = value&quot; a line, &quot;#&quot; starting a comment line:
  site-root = https://gallery.example
  picture-root = https://pics.gallery.example/
  picture-root = https://cdn.gallery.example/   (a line for each picture server)
  proxy = http://proxy.example:3128   (or none; without it, the variables
                                       http_proxy, https_proxy, no_proxy)
  prefetch = yes                      (or no; yes fetches the next album ahead)
  connections-per-host = 6            (1 to 8 connections to one server)
  requests-per-second = 2             (without it, no limit; a 429 or 503
                                       with Retry-After pauses its server)
  cache-size = 512                    (megabytes kept on disk; 0 keeps none)
  start = last                        (or first; last reopens the album
                                       shown when the window closed)
The command line wins over the file, the file over the built-in roots.

Started without a terminal (from a menu), a refusal is also shown in a window;
GALLERY_BROWSER_NO_DIALOG=1 in the environment keeps it on stderr only.
</source>
        <translation>
传给 Qt 的 Qt 标准选项：-style 名称、-stylesheet 文件、
-platform 名称、-platformtheme 名称、-platformpluginpath 路径、-plugin 名称、
-reverse、-display 显示、-geometry 几何、-qwindowgeometry 几何、
-qwindowtitle 标题、-qwindowicon 文件、-session 标识、-widgetcount。

配置文件是 $XDG_CONFIG_HOME/gallery-browser/gallery-browser.conf
（未设置 XDG_CONFIG_HOME 时为 ~/.config/gallery-browser/gallery-browser.conf），
每行一个 &quot;键 = 值&quot;，以 &quot;#&quot; 开头的行是注释：
  site-root = https://gallery.example
  picture-root = https://pics.gallery.example/
  picture-root = https://cdn.gallery.example/   （每台图片服务器一行）
  proxy = http://proxy.example:3128   （或 none；不给出时使用环境变量
                                       http_proxy、https_proxy、no_proxy）
  prefetch = yes                      （或 no；yes 预先取下一个相册）
  connections-per-host = 6            （到同一服务器的连接数，1 到 8）
  requests-per-second = 2             （不给出时不限；带 Retry-After 的
                                       429 或 503 会让该服务器暂停）
  cache-size = 512                    （保存在磁盘上的兆字节数；0 表示不保存）
  start = last                        （或 first；last 重新打开上次关闭
                                       窗口时显示的相册）
命令行优先于配置文件，配置文件优先于内置地址。

不是从终端启动时（例如从菜单），拒绝启动的原因也会显示在窗口里；
在环境中设置 GALLERY_BROWSER_NO_DIALOG=1 则只写到标准错误。
</translation>
    </message>
    <message>
        <source>Saves albums without a window and exits: IDS is a list of album ids and ranges, such as 1001-1005,1010; give it again for more. Album 1004 goes to DIR/1004/, its pictures named 1004-02.jpg … 1004-18.jpg; pictures saved whole before are not fetched again. Exit status 0 when every picture was saved, 1 when any failed, 2 for a bad list.</source>
        <translation>不开窗口保存相册后退出：IDS 是相册号和范围的
列表，如 1001-1005,1010；可多次给出。
相册 1004 存到 DIR/1004/，图片名为
1004-02.jpg … 1004-18.jpg；之前已完整保存的
图片不再下载。全部保存时退出状态为 0，
有失败时为 1，列表有误时为 2。</translation>
    </message>
    <message>
        <source>The folder --save saves into (default: the desktop folder).</source>
        <translation>--save 保存到的文件夹
（默认：桌面文件夹）。</translation>
    </message>
    <message>
        <source>--to needs a folder</source>
        <translation>--to 需要一个文件夹</translation>
    </message>
    <message>
        <source>--to goes with --save</source>
        <translation>--to 只能与 --save 一起使用</translation>
    </message>
    <message>
        <source>--save: %1</source>
        <translation>--save：%1</translation>
    </message>
    <message>
        <source>must be a number from 0.01 to %1</source>
        <translation>必须是 0.01 到 %1 之间的数</translation>
    </message>
    <message>
        <source>must be a whole number of megabytes from 0 to %1</source>
        <translation>必须是 0 到 %1 之间的整数 (兆字节)</translation>
    </message>
    <message>
        <source>must be first or last</source>
        <translation>必须是 first 或 last</translation>
    </message>
</context>
</TS>
