<defs><g id="m">{{motif}}</g></defs>
      <use href="#m" transform="translate(20 24)"/><use href="#m" transform="translate(40 56)"/>
      <use href="#m" transform="translate(20 56) scale(0.7)"/><use href="#m" transform="translate(42 24) scale(0.7)"/>
      <use href="#m" transform="translate(120 24)"/><use href="#m" transform="translate(140 56)"/>
      <use href="#m" transform="translate(118 56) scale(0.7)"/><use href="#m" transform="translate(142 24) scale(0.7)"/>
