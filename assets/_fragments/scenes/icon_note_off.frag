<path d="M 46 66 L 46 26 Q 60 28 68 40 Q 60 36 52 36 L 52 66" fill="#ffffff"/>
<ellipse cx="41" cy="66" rx="11" ry="8" fill="#ffffff" transform="rotate(-20 41 66)"/>
<path d="M 24 24 L 76 76" stroke="#4a2c12" stroke-width="13"/>
<path d="M 24 24 L 76 76" stroke="#e8453c" stroke-width="7"/>
