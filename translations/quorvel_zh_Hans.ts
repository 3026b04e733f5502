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
</context>
</TS>
