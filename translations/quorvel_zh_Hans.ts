<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>MainWindow</name>
    <message>
        <source>MainWindow</source>
        <translation>主窗口</translation>
    </message>
    <message>
        <source>Select the first bin file</source>
        <translation>选择第一个 bin 文件</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>选择</translation>
    </message>
    <message>
        <source>Select the second bin file</source>
        <translation>选择第二个 bin 文件</translation>
    </message>
    <message>
        <source>The first bin file size:</source>
        <translation>第一个 bin 文件大小：</translation>
    </message>
    <message>
        <source>Please enter the starting location of the second bin file</source>
        <translation>请输入第二个 bin 文件的起始地址</translation>
    </message>
    <message>
        <source>Start merging</source>
        <translation>开始合并</translation>
    </message>
    <message>
        <source>The second bin file size:</source>
        <translation>第二个 bin 文件大小：</translation>
    </message>
    <message>
        <source>The second bin add:</source>
        <translation>第二个 bin 文件地址：</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>ELF (*.elf *.axf *.out *.abs)</source>
        <translation>ELF 文件 (*.elf *.axf *.out *.abs)</translation>
    </message>
    <message>
        <source>Select bin files</source>
        <translation>选择 bin 文件</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Read fail,please check the path!</source>
        <translation>读取失败，请检查路径！</translation>
    </message>
    <message>
        <source>Reading the image files</source>
        <translation>正在读取镜像文件</translation>
    </message>
    <message>
        <source>Copying the first bin file</source>
        <translation>正在复制第一个 bin 文件</translation>
    </message>
    <message>
        <source>Merging the bin files</source>
        <translation>正在合并 bin 文件</translation>
    </message>
    <message>
        <source>Writing the output file</source>
        <translation>正在写入输出文件</translation>
    </message>
    <message>
        <source>Merging...</source>
        <translation>正在合并...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Save bin files</source>
        <translation>保存 bin 文件</translation>
    </message>
    <message>
        <source>The output file cannot be one of the selected bin files!</source>
        <translation>输出文件不能是已选择的 bin 文件！</translation>
    </message>
    <message>
        <source>file(*.bin)</source>
        <translation>bin 文件 (*.bin)</translation>
    </message>
    <message>
        <source>Intel HEX (*.hex *.ihex *.ihx)</source>
        <translation>Intel HEX 文件 (*.hex *.ihex *.ihx)</translation>
    </message>
    <message>
        <source>S-records (*.srec *.s19 *.s28 *.s37 *.mot)</source>
        <translation>S-record 文件 (*.srec *.s19 *.s28 *.s37 *.mot)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>所有文件 (*)</translation>
    </message>
    <message>
        <source>The bin file is too large!</source>
        <translation>bin 文件太大！</translation>
    </message>
    <message>
        <source>The starting location of the second bin file is invalid!</source>
        <translation>第二个 bin 文件的起始地址无效！</translation>
    </message>
    <message>
        <source>The second bin file overlaps the first bin file!</source>
        <translation>第二个 bin 文件与第一个 bin 文件重叠！</translation>
    </message>
    <message>
        <source>warning: %1: bytes 372..383 hold data (%2); the header replaces them</source>
        <translation>警告：%1：第 372..383 字节有数据（%2），将被文件头覆盖</translation>
    </message>
    <message>
        <source>warning: %1: %2 of fill between %3 and %4</source>
        <translation>警告：%1：%3 到 %4 之间将填充 %2</translation>
    </message>
    <message>
        <source>warning: the image is %1 bytes, too short for the header block (bytes 372 to 383): it gets only the part below its end</source>
        <translation>警告：映像只有 %1 字节，容不下文件头（第 372..383 字节）：只写入其末尾之前的部分</translation>
    </message>
    <message>
        <source>The bin file is not selected!</source>
        <translation>未选择 bin 文件！</translation>
    </message>
    <message>
        <source>The bin file merge failed!</source>
        <translation>bin 文件合并失败！</translation>
    </message>
    <message>
        <source>The bin file merge is complete!</source>
        <translation>bin 文件合并完成！</translation>
    </message>
    <message>
        <source>UF2 files (*.uf2)</source>
        <translation>UF2 文件 (*.uf2)</translation>
    </message>
    <message>
        <source>A UF2 output needs the family of a UF2 input, and no input image carries one.</source>
        <translation>输出 UF2 文件需要 UF2 输入中的芯片系列（family ID），但所有输入镜像都没有。</translation>
    </message>
    <message>
        <source>TI-TXT files (*.txt)</source>
        <translation>TI-TXT 文件 (*.txt)</translation>
    </message>
    <message>
        <source>Verilog VMEM (*.vmem)</source>
        <translation>Verilog VMEM 文件 (*.vmem)</translation>
    </message>
    <message>
        <source>All images (%1)</source>
        <translation>所有镜像文件 (%1)</translation>
    </message>
    <message>
        <source>The merged image would end at address %1, past the %2-bit addresses of the output&apos;s format.</source>
        <translation>合并后的镜像将结束于地址 %1，超出输出格式的 %2 位地址范围。</translation>
    </message>
    <message>
        <source>The start address %1 of the first image does not fit the %2-bit addresses of the output&apos;s format.</source>
        <translation>第一个镜像的起始地址 %1 超出输出格式的 %2 位地址范围。</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>文件不存在</translation>
    </message>
    <message>
        <source>is a directory</source>
        <translation>是一个文件夹</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>不是普通文件</translation>
    </message>
    <message>
        <source>cannot be read: %1</source>
        <translation>无法读取：%1</translation>
    </message>
    <message>
        <source>cannot be read: out of memory or threads</source>
        <translation>无法读取：内存或线程不足</translation>
    </message>
    <message>
        <source>cannot be read again</source>
        <translation>无法再次读取</translation>
    </message>
    <message>
        <source>standard input can be only one of the inputs</source>
        <translation>标准输入只能作为其中一个输入</translation>
    </message>
    <message>
        <source>standard input is a terminal; pipe or redirect an image into it</source>
        <translation>标准输入是终端；请用管道或重定向输入镜像</translation>
    </message>
    <message>
        <source>standard input cannot be read or copied: %1</source>
        <translation>标准输入无法读取或复制：%1</translation>
    </message>
    <message>
        <source>a raw image has no addresses to decode</source>
        <translation>原始镜像没有可解码的地址</translation>
    </message>
    <message>
        <source>the data spans more than %1 bytes, the most a merged image holds (info and diff read it)</source>
        <translation>数据跨度超过 %1 字节，即合并镜像的上限（info 和 diff 可以读取）</translation>
    </message>
    <message>
        <source>no &apos;:&apos; at the start of the record</source>
        <translation>记录开头没有“:”</translation>
    </message>
    <message>
        <source>no &apos;S&apos; at the start of the record</source>
        <translation>记录开头没有“S”</translation>
    </message>
    <message>
        <source>not a sequence of hexadecimal digit pairs</source>
        <translation>不是成对的十六进制数字</translation>
    </message>
    <message>
        <source>the record&apos;s length does not match its byte count</source>
        <translation>记录长度与其字节数不符</translation>
    </message>
    <message>
        <source>wrong checksum: expected %1, found %2</source>
        <translation>校验和错误：应为 %1，实为 %2</translation>
    </message>
    <message>
        <source>unknown record type %1</source>
        <translation>未知的记录类型 %1</translation>
    </message>
    <message>
        <source>wrong data length for record type %1</source>
        <translation>记录类型 %1 的数据长度错误</translation>
    </message>
    <message>
        <source>the address field of a type %1 record must be 0000</source>
        <translation>类型 %1 记录的地址字段必须为 0000</translation>
    </message>
    <message>
        <source>unknown record type S%1</source>
        <translation>未知的记录类型 S%1</translation>
    </message>
    <message>
        <source>bytes from address %1 run past 0xFFFFFFFF</source>
        <translation>从地址 %1 起的字节超出 0xFFFFFFFF</translation>
    </message>
    <message>
        <source>a line longer than %1 MiB</source>
        <translation>一行超过 %1 MiB</translation>
    </message>
    <message>
        <source>record count %1, but %2 data record</source>
        <translation>记录计数为 %1，但数据记录有 %2 条</translation>
    </message>
    <message>
        <source>record count %1, but %2 data records</source>
        <translation>记录计数为 %1，但数据记录有 %2 条</translation>
    </message>
    <message>
        <source>writes address %1, which an earlier record wrote</source>
        <translation>写入地址 %1，而之前的记录已写过该地址</translation>
    </message>
    <message>
        <source>a record from here on writes address %1 again, with another byte</source>
        <translation>此后的一条记录再次写入地址 %1，且字节不同</translation>
    </message>
    <message>
        <source>no end record (is the file cut short?)</source>
        <translation>没有结束记录（文件是否被截断？）</translation>
    </message>
    <message>
        <source>holds no data records</source>
        <translation>不含数据记录</translation>
    </message>
    <message>
        <source>&apos;@&apos; without an address</source>
        <translation>“@”后没有地址</translation>
    </message>
    <message>
        <source>&apos;@%1&apos; is not a hexadecimal address</source>
        <translation>“@%1”不是十六进制地址</translation>
    </message>
    <message>
        <source>the address &apos;@%1&apos; is wider than 32 bits</source>
        <translation>地址“@%1”超过 32 位</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a hexadecimal byte</source>
        <translation>“%1”不是十六进制字节</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a byte of two hexadecimal digits</source>
        <translation>“%1”不是两位十六进制数字组成的字节</translation>
    </message>
    <message>
        <source>a line of bytes after &apos;q&apos; with no @ADDR line before it</source>
        <translation>“q”之后的字节行前没有 @ADDR 行</translation>
    </message>
    <message>
        <source>a line of bytes before the first @ADDR line</source>
        <translation>第一个 @ADDR 行之前出现字节行</translation>
    </message>
    <message>
        <source>no &apos;q&apos; ends the file (is it cut short? A Verilog VMEM file is read as vmem:FILE)</source>
        <translation>文件没有以“q”结束（是否被截断？Verilog VMEM 文件请用 vmem:FILE 读取）</translation>
    </message>
    <message>
        <source>a /* comment that is never closed</source>
        <translation>/* 注释未闭合</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a hexadecimal word</source>
        <translation>“%1”不是十六进制字</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a hexadecimal address</source>
        <translation>“%1”不是十六进制地址</translation>
    </message>
    <message>
        <source>&apos;%1&apos; has an x or z digit, which no flash holds</source>
        <translation>“%1”含有 x 或 z 位，闪存无法保存</translation>
    </message>
    <message>
        <source>a &apos;/&apos; that starts no comment</source>
        <translation>“/”未开始注释</translation>
    </message>
    <message>
        <source>the word &apos;%1&apos; is wider than 32 bits</source>
        <translation>字“%1”超过 32 位</translation>
    </message>
    <message>
        <source>the word &apos;%1&apos; is wider than the %2-bit words of --%3 %2</source>
        <translation>字“%1”超过 --%3 %2 指定的 %2 位字宽</translation>
    </message>
    <message>
        <source>the word at @%1 lies past address 0xFFFFFFFF</source>
        <translation>位于 @%1 的字超出地址 0xFFFFFFFF</translation>
    </message>
    <message>
        <source>writes into addresses %1 to %2, which an earlier line wrote</source>
        <translation>写入地址 %1 至 %2，而之前的行已写过</translation>
    </message>
    <message>
        <source>holds no words</source>
        <translation>不含任何字</translation>
    </message>
    <message>
        <source>bad magic number</source>
        <translation>魔数错误</translation>
    </message>
    <message>
        <source>a file container block (flag 0x1000) holds a file, not flash</source>
        <translation>文件容器块（标志 0x1000）存放的是文件，而非闪存内容</translation>
    </message>
    <message>
        <source>a payload of %1 bytes, more than %2</source>
        <translation>数据载荷为 %1 字节，超过 %2</translation>
    </message>
    <message>
        <source>an extension tag at byte %1 gives a size of %2, less than its own 4 bytes</source>
        <translation>字节 %1 处的扩展标签大小为 %2，小于其自身的 4 字节</translation>
    </message>
    <message>
        <source>an extension tag at byte %1 of %2 bytes runs past the data area&apos;s end at byte %3</source>
        <translation>字节 %1 处长 %2 字节的扩展标签超出了结束于字节 %3 的数据区</translation>
    </message>
    <message>
        <source>writes address %1, which block %2 wrote</source>
        <translation>写入地址 %1，而块 %2 已写过该地址</translation>
    </message>
    <message>
        <source>cut short, the file&apos;s %1 bytes are not a multiple of %2</source>
        <translation>被截断：文件的 %1 字节不是 %2 的整数倍</translation>
    </message>
    <message>
        <source>holds more blocks than a 32-bit block number counts</source>
        <translation>块数超过 32 位块号所能计数的范围</translation>
    </message>
    <message>
        <source>holds blocks of several families (%1); --uf2-family picks one</source>
        <translation>含有多个芯片系列的块（%1）；请用 --uf2-family 选择一个</translation>
    </message>
    <message>
        <source>holds no blocks of family %1, only of %2</source>
        <translation>不含芯片系列 %1 的块，只有 %2 的块</translation>
    </message>
    <message>
        <source>holds no blocks for the main flash (passed over: %1 block flagged not for it or tagged &apos;ignore this block&apos;)</source>
        <translation>不含写入主闪存的块（已跳过 %1 个标记为非主闪存或“忽略此块”的块）</translation>
    </message>
    <message>
        <source>holds no blocks for the main flash (passed over: %1 blocks flagged not for it or tagged &apos;ignore this block&apos;)</source>
        <translation>不含写入主闪存的块（已跳过 %1 个标记为非主闪存或“忽略此块”的块）</translation>
    </message>
    <message>
        <source>holds no blocks for the main flash</source>
        <translation>不含写入主闪存的块</translation>
    </message>
    <message>
        <source>not an ELF file</source>
        <translation>不是 ELF 文件</translation>
    </message>
    <message>
        <source>unknown ELF class %1</source>
        <translation>未知的 ELF 类别 %1</translation>
    </message>
    <message>
        <source>unknown ELF byte order %1</source>
        <translation>未知的 ELF 字节序 %1</translation>
    </message>
    <message>
        <source>the ELF header is cut short</source>
        <translation>ELF 文件头被截断</translation>
    </message>
    <message>
        <source>more program headers than the reader takes</source>
        <translation>程序头数量超过读取器所能处理的上限</translation>
    </message>
    <message>
        <source>the program headers lie outside the file</source>
        <translation>程序头位于文件之外</translation>
    </message>
    <message>
        <source>the section headers lie outside the file</source>
        <translation>节头位于文件之外</translation>
    </message>
    <message>
        <source>section %1: its bytes lie outside the file</source>
        <translation>节 %1：其字节位于文件之外</translation>
    </message>
    <message>
        <source>segment %1 at %2: its bytes lie outside the file</source>
        <translation>位于 %2 的段 %1：其字节位于文件之外</translation>
    </message>
    <message>
        <source>segment %1 at %2: more file bytes than memory bytes</source>
        <translation>位于 %2 的段 %1：文件字节多于内存字节</translation>
    </message>
    <message>
        <source>segment %1 at %2: runs past address 0xFFFFFFFF</source>
        <translation>位于 %2 的段 %1：超出地址 0xFFFFFFFF</translation>
    </message>
    <message>
        <source>segment %1 at %2: more than %3 pieces to load</source>
        <translation>位于 %2 的段 %1：需加载的片段超过 %3 个</translation>
    </message>
    <message>
        <source>segment %1 at %2: overlaps another segment at %3</source>
        <translation>位于 %2 的段 %1：在 %3 处与另一个段重叠</translation>
    </message>
    <message>
        <source>the data spans more than %1 bytes</source>
        <translation>数据跨度超过 %1 字节</translation>
    </message>
    <message>
        <source>holds no loadable bytes</source>
        <translation>不含可加载的字节</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>第 %1 行：%2</translation>
    </message>
    <message>
        <source>block %1: %2</source>
        <translation>块 %1：%2</translation>
    </message>
    <message>
        <source>warning: %1: line %2: records follow the end record (files joined?); they are read as well</source>
        <translation>警告：%1：第 %2 行：结束记录之后还有记录（文件被拼接？）；这些记录也会读入</translation>
    </message>
    <message>
        <source>warning: %1: line %2: another start address, %3, after an end record; the first, %4, stands</source>
        <translation>警告：%1：第 %2 行：结束记录之后有另一个起始地址 %3；以第一个 %4 为准</translation>
    </message>
</context>
</TS>
