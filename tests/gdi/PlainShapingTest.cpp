// Texts laid out without the shaper get exactly the shaper's glyphs, positions, advance and
// font, in each of the faces cards use, for every kind of character a card holds; texts the
// shaper may change go to it.
#include "gdi/PlainShaping.h"
#include "Render.h"
#include "gdi/FontMapper.h"

#include <QRawFont>
#include <gtest/gtest.h>

namespace {

QString Range(char32_t cFirst, char32_t cLast) {
    QString str;
    for (char32_t c = cFirst; c <= cLast; ++c)
        str += QString::fromUcs4(&c, 1);
    return str;
}

// What cards hold: a company, a name, an address, numbers, mail and web addresses, blanks at
// either end, and each block of characters in turn.
QStringList Corpus() {
    QStringList texts = {
        QString::fromUtf8("株式会社サンプル 営業部 部長"),
        QString::fromUtf8("山田 太郎"),
        QString::fromUtf8("〒100-0005 東京都千代田区丸の内1-1-1"),
        QString::fromUtf8("サンプルビル 12階"),
        QStringLiteral("TEL 03-1234-5678"),
        QStringLiteral("taro.yamada@example.co.jp"),
        QStringLiteral("https://www.example.co.jp/"),
        QStringLiteral("No. 12345"),
        QStringLiteral("  both ends  "),
        QStringLiteral("fi ffl WAVE Type AV"),
        QString::fromUtf8("（株）「見本」…※・ー〜！？"),
        QString::fromUtf8("ＡＢＣ１２３　ａｂｃ"),
        QString::fromUtf8("ｻﾝﾌﾟﾙ ｶﾌﾞｼｷｶﾞｲｼｬ"),
        QString::fromUtf8("か\u3099 ﾊﾟ é e\u0301"),
    };
    texts += Range(0x21, 0x7E);
    // The marks and brackets the faces have.
    texts += Range(0x3001, 0x3003) + Range(0x3005, 0x3019);
    texts += Range(0x3041, 0x3096);
    texts += Range(0x30A1, 0x30FE);
    texts += Range(0xFF01, 0xFF9D);
    // The most used kanji, a few hundred at a time.
    const QString strKanji = QString::fromUtf8(
        "日一国会人年大十二本中長出三同時政事自行社見月分議後前民生連五発間対上部東者党地合市業内相"
        "方四定今回新場金員九入選立開手米力学問高代明実円関決子動京全目表戦経通外最言氏現理調体化田"
        "当八六約主題下首意法不来作性的要用制治度務強気小七成期公持野協取都和統以機平総加山思家話世"
        "受区領多県続進正安設保改数記院女初北午指権心界支第産結百派点教報済書府活原先共得解名交資予"
        "川向際査勝面委告軍文反元重近千考判認画海参売利組知案道信策集在件団別物側任引使求所次水半品"
        "昨論計死官増係感特情投示変打男基私各始島直両朝革価式確村提運終挙果西勢減台広容必応演電歳住"
        "争談能無再位置企真流格有疑口過局少放税検藤町常校料沢裁状工建語球営空職証土与急止送援供可役"
        "構木割聞身費付施切由説転食比難防補車優夫研収断井何南石足違消境神番規術護展態導鮮備宅害配副"
        "算視条幹独警宮究育席輸訪楽起万着乗店述残想線率病農州武声質念待試族象銀域助労例衛然早張映限"
        "親額監環験追審商葉義伝働形景落欧担好退準賞訴辺造英被株頭技低毎医復仕去姿味負閣韓渡失移差衆"
        "個門写評課末守若脳極種美岡影命含福蔵量望松非撃佐核観察整段横融型白深字答夜製票況音申様財港"
        "識注呼渉達良響阪帰針専推谷古候史天階程満敗管値歌買突兵接請器士光討路悪科攻崎督授催細効図週"
        "積丸他及湾録処省旧室憲太橋歩離岸客風紙激否周師摘材登系批郎母易健黒火戸速存花春飛殺央券赤号"
        "単盟座青破編捜竹除完降超責並療従右修捕隊危採織森競拡故館振給屋介読弁根色友苦就迎走販園具左"
        "異歴辞将秋因献厳馬愛幅休維富浜父遺彼般未塁貿講邦舞林装諸夏素亡劇河遣航抗冷模雄適婦鉄寄益込"
        "顔緊類児余禁印逆王返標換久短油妻暴輪占宣背昭廃植熱宿薬伊江清習険頼僚覚吉盛船倍均億途圧芸許"
        "皇臨踏駅署抜壊債便伸留罪停興爆陸玉源儀波創障継筋狙帯延羽努固闘精則葬乱避普散司康測豊洋静善"
        "逮婚厚喜齢囲卒迫略承浮惑崩順紀聴脱旅絶級幸岩練押軽倒了庁博城患締等救執層版老令角絡損房募曲"
        "撤裏払削密庭徒措仏績築貨志混載昇池陣我勤為血遅抑幕居染温雑招奈季困星傷永択秀著徴誌庫弾償刊"
        "像功拠香欠更秘拒刑坂刻底賛塚致抱繰服犯尾描布恐寺鈴盤息宇項喪伴遠養懸戻街巨震願絵希越契掲躍"
        "棄欲痛触邸依籍汚縮還枚属笑互複慮郵束仲栄札枠似夕恵板列露沖探逃借緩節需骨射傾届曜遊迷夢巻購"
        "揮君燃充雨閉緒跡包駐貢鹿弱却端賃折紹獲郡併草徹飲貴埼衝焦奪雇災浦暮替析預焼簡譲称肉納樹挑章"
        "臓律誘紛貸至宗促慎控贈智握照宙酒俊銭薄堂渋群銃悲秒操携奥診詰託晴撮誕侵括掛謝双孝刺到駆寝透"
        "津壁稲仮暗裂敏鳥純是飯排裕堅訳盗芝綱吸典賀扱顧弘看訟戒祉誉歓勉奏勧騒翌陽閥甲快縄片郷敬揺免"
        "既薦隣悩華泉御範隠冬徳皮哲漁杉里釈己荒貯硬妥威豪熊歯滞微隆埋症暫忠倉昼茶彦肝柱喚沿妙唱祭袋"
        "阿索誠忘襲雪筆吹訓懇浴俳童宝柄驚麻封胸娘砂李塩浩誤剤瀬趣陥斎貫仙慰賢序弟旬腕兼聖旨即洗柳舎"
        "偽較覇兆床畑慣詳毛緑尊抵脅祝礼窓柔茂犠旗距雅飾網竜詩昔繁殿濃翼牛茨潟敵魅嫌魚斉液貧敷擁衣肩"
        "圏零酸兄罰怒滅泳礎腐祖幼脚菱荷潮梅泊尽杯僕桜滑孤黄炎賠句寿鋼頑甘臣鎖彩摩浅励掃雲掘縦輝蓄軸"
        "巡疲稼瞬捨皆砲軟噴沈誇祥牲秩帝宏唆鳴阻泰賄撲凍堀腹菊絞乳煙縁唯膨矢耐恋塾漏紅慶猛芳懲郊剣腰"
        "炭踊幌彰棋丁冊恒眠揚冒之勇曽械倫陳憶怖犬菜耳潜珍髙");
    for (qsizetype i = 0; i < strKanji.size(); i += 300)
        texts += strKanji.mid(i, 300);
    return texts;
}

TEST(PlainShaping, GivesWhatTheShaperGives) {
    int nPlain = 0;
    for (const char* pszFace : {"IPAGothic", "IPAMincho", "IPAPGothic", "IPAPMincho"}) {
        SCOPED_TRACE(pszFace);
        const QFont font = FontMapper::ReferenceFont(MakeLogFont(-13, pszFace));
        for (const QString& str : Corpus()) {
            SCOPED_TRACE(str.toStdString());
            QList<QGlyphRun> runs;
            double dAdvance = 0;
            if (!PlainShaping::Layout(str, font, &runs, &dAdvance))
                continue;
            ++nPlain;
            double dShapedAdvance = 0;
            const QList<QGlyphRun> shaped = PlainShaping::ShapeLine(str, font, &dShapedAdvance);
            ASSERT_EQ(runs.size(), 1);
            ASSERT_EQ(shaped.size(), 1);
            EXPECT_EQ(runs[0].glyphIndexes(), shaped[0].glyphIndexes());
            EXPECT_EQ(runs[0].positions(), shaped[0].positions());
            EXPECT_EQ(dAdvance, dShapedAdvance);
            EXPECT_TRUE(runs[0].rawFont() == shaped[0].rawFont());
            EXPECT_EQ(runs[0].flags(), shaped[0].flags());
        }
    }
    // All but the texts with voicing marks and combining accents.
    EXPECT_EQ(nPlain, 4 * (Corpus().size() - 2));
}

// Marks and joiners, a face's own ligature of them, lines, a stretched font and a face that
// positions its glyphs are the shaper's.
TEST(PlainShaping, LeavesToTheShaperWhatItMayChange) {
    const QFont gothic = FontMapper::ReferenceFont(MakeLogFont(-13, "IPAGothic"));
    QFont underlined = gothic;
    underlined.setUnderline(true);
    QFont stretched = gothic;
    stretched.setStretch(150);
    QFont noto = gothic;
    noto.setFamilies({QStringLiteral("Noto Sans CJK JP")});
    const struct {
        const char* pszText;
        const QFont* pFont;
    } cases[] = {
        {"か\u3099", &gothic},     {"ﾊﾟ", &gothic},       {"e\u0301", &gothic},
        {"葛\U000E0100", &gothic}, {"a\u200Db", &gothic}, {"tab\there", &gothic},
        {"abc", &underlined},      {"abc", &stretched},   {"", &gothic},
        {"AV Wa", &noto},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszText);
        QList<QGlyphRun> runs;
        double dAdvance = 0;
        EXPECT_FALSE(
            PlainShaping::Layout(QString::fromUtf8(c.pszText), *c.pFont, &runs, &dAdvance));
        EXPECT_TRUE(runs.isEmpty());
    }
}

} // namespace
